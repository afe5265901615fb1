// The game-data container: the block read whole into memory, its chunk walk
// and the record of a failed load.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_system.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/debug_companion.h"
#include "runner/gamedata/game_data.h"

GameDataFile g_GameData;
bool g_GameDataHasCodeChunk = false;
StringTable g_StringTable;
CodeIndexList g_GlobalInitCodes;
CodeIndexList g_GameEndCodes;
CodeIndexList g_FeatureStrings;
void (*g_GameDataFatalExit)(int code) = std::exit;

namespace {

// Sticky: GameData_Fail sets it and GameData_ClearFailure alone lowers it. GameData_Forget leaves
// it as it is, so a retry has to clear it separately.
bool s_loadFailed = false;

}  // namespace

void GameData_Fail(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // A report longer than 1023 characters is cut short here, still terminated.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    g_DebugConsole->Output("Game data: %s\n", line);
    s_loadFailed = true;
}

bool GameData_Failed() { return s_loadFailed; }

void GameData_ClearFailure() { s_loadFailed = false; }

bool GameData_SizeWordMatches(const uint8_t* data, uint32_t size)
{
    // Must come first: it keeps the 4-byte read inside the data and stops size - 8 from wrapping.
    // The stored word counts what follows the 8-byte file header, so a 100-byte file has to hold
    // 92.
    if (size < 8) return false;
    uint32_t length = 0;
    std::memcpy(&length, data + 4, 4);
    return length == size - 8;
}

bool GameData_WalkChunks(const uint8_t* data, uint32_t size, ChunkVisitor visit, void* context)
{
    // The walk starts past the 8-byte file header. Position never passes size, because each length
    // is checked before it is added, so the subtractions below cannot wrap.
    uint32_t position = 8;
    while (position < size) {
        if (size - position < 8) {
            GameData_Fail("A chunk header at offset %u is cut off by the end of the file", position);
            return false;
        }
        ChunkView chunk;
        chunk.file = data;
        chunk.fileSize = size;
        // Copied with memcpy because a chunk may start at an offset that is not a multiple of
        // four.
        std::memcpy(&chunk.tag, data + position, 4);
        std::memcpy(&chunk.length, data + position + 4, 4);
        chunk.start = position + 8;
        // Compared with the bytes that remain, not by adding to start, since a huge length would
        // wrap the sum. With size 100 and a header at 80, start is 88: a length of 12 fits and
        // ends the walk at 100, while 13 is refused.
        if (chunk.length > size - chunk.start) {
            GameData_Fail("Chunk %s at offset %u claims %u bytes but only %u remain", ChunkTagText(chunk.tag).text,
                          position, chunk.length, size - chunk.start);
            return false;
        }
        // Empty chunks never reach the visitor. A visitor that returns false ends the walk, and no
        // report is added here, so it has to make its own.
        if (chunk.length != 0 && !visit(chunk, context)) return false;
        position = chunk.start + chunk.length;
    }
    return true;
}

// On success the caller owns the block and releases it with MM_Free. On failure the result is
// null, the reason is in `why` and *size is left untouched.
uint8_t* GameData_ReadWholeFile(const char* path, uint32_t* size, char* why, size_t whyBytes)
{
    // Opened without waiting, so that a named pipe cannot hold the start-up;
    // it is refused below with everything else that is not a regular file.
    const int descriptor = File_OpenForReading(path);
    if (descriptor < 0) {
        std::snprintf(why, whyBytes, "%s", std::strerror(errno));
        return nullptr;
    }
    FileStatus status;
    uint8_t* data = nullptr;
    if (!File_DescriptorStatus(descriptor, &status)) {
        std::snprintf(why, whyBytes, "%s", std::strerror(errno));
    } else if (status.kind == FileKind::Folder) {
        std::snprintf(why, whyBytes, "it is a folder, not a file");
    } else if (status.kind != FileKind::Regular) {
        // This limit also makes the narrowing of the size to 32 bits below lossless.
        std::snprintf(why, whyBytes, "it is not a regular file (a named pipe, device or socket)");
    } else if (status.size > kGameDataMaxBytes) {
        std::snprintf(why, whyBytes, "it is %lld bytes long; a game-data file holds at most %u",
                      static_cast<long long>(status.size), kGameDataMaxBytes);
    } else {
        const auto length = static_cast<uint32_t>(status.size);
        // Widened to 64 bits before the addition so that the extra byte for the terminator cannot
        // wrap the size.
        data = static_cast<uint8_t*>(MM_Alloc(uint64_t{length} + 1));
        uint32_t done = 0;
        // One read may deliver less than asked for, so reading goes on until the length is
        // reached. End of file or an error stops it early, and the short count is then reported.
        while (done < length) {
            const int64_t got = File_Read(descriptor, data + done, length - done);
            if (got <= 0) break;
            done += static_cast<uint32_t>(got);
        }
        if (done != length) {
            std::snprintf(why, whyBytes, "reading stopped after %u of %u bytes", done, length);
            MM_Free(data);
            data = nullptr;
        } else {
            // Ends text that runs up to the last byte of the file. An empty file gives a valid
            // one-byte block, not null.
            data[length] = 0;
            *size = length;
        }
    }
    File_Close(descriptor);
    return data;
}

void GameData_Forget()
{
    MM_Free(g_GameData.data);
    // The tables and lists reset below hold offsets into the block just freed, so they have to go
    // with it.
    g_GameData = GameDataFile{};
    g_StringTable = StringTable{};
    g_GlobalInitCodes = CodeIndexList{};
    g_GameEndCodes = CodeIndexList{};
    g_FeatureStrings = CodeIndexList{};
    // These three strings are the header's own copies and must be freed before the header is
    // overwritten, or their pointers would be lost. The header's `name` is not a copy and is not
    // freed.
    String_Free(g_GameHeader.configName);
    String_Free(g_GameHeader.gameName);
    String_Free(g_GameHeader.displayName);
    g_GameHeader = GameHeader{};
    g_VariableNamesFromInstanceTable = false;
    g_GameDataHasCodeChunk = false;
    DebugCompanion_Forget();
}
