// The code chunks: the bytecode walk of CODE, the function fix-ups of FUNC,
// and the lists of code to run at game start and end (GLOB, QWEN).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/game_data_readers.h"
#include "runner/gfx/frame_copy.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/code_locals.h"
#include "runner/shell/game_data_load.h"

namespace {

uint8_t* Mutable(const ChunkView& chunk) { return const_cast<uint8_t*>(chunk.file); }

void WriteFileWord(const ChunkView& chunk, uint32_t fileOffset, uint32_t word)
{
    std::memcpy(Mutable(chunk) + fileOffset, &word, 4);
}

// Old opcodes of the earlier bytecode layout and what they became.
constexpr uint8_t kOpcodeRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                      20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr uint32_t kCompareOpcode = 21;

uint32_t OperandBytes(uint32_t instruction)
{
    if ((instruction >> 24 & 0x40) == 0) return 0;
    switch ((instruction >> 16) & 0xf) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

bool WalkBytecode(const ChunkView& chunk, uint32_t at, uint32_t length, bool rewrite)
{
    if (at > chunk.fileSize || length > chunk.fileSize - at) {
        GameData_Fail("Bytecode at offset %u (%u bytes) runs past the end of the file", at, length);
        return false;
    }
    const uint32_t end = at + length;
    while (at + 4 <= end) {
        uint32_t instruction = 0;
        chunk.FileWord(at, &instruction);
        if (rewrite) {
            const uint32_t old = (instruction >> 24) & 0x1f;
            const uint32_t remapped = kOpcodeRemap[old];
            instruction = (instruction & ~(0x1fu << 24)) | remapped << 24;
            if (remapped == kCompareOpcode) instruction = (instruction & ~0xff00u) | ((old - 16) & 0xff) << 8;
            WriteFileWord(chunk, at, instruction);
        }
        at += 4 + OperandBytes(instruction);
    }
    return true;
}

[[noreturn]] void MissingFunction(const char* name)
{
    char message[1024];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find function %s\n", name);
    // Loading is not game code: the report is shown, never thrown.
    Error_Report(message, true, true);
    g_GameDataFatalExit(1);
    std::exit(1);
}

// Follows a reference chain, writing the id into each link. `linkAt` is where
// a reference keeps its distance to the next one, relative to the reference.
// `budget` is what is left of the references the chunk may patch in all.
bool PatchChain(const ChunkView& chunk, const char* name, uint32_t first, uint32_t count, uint32_t linkAt, int32_t id,
                bool newFormat, uint64_t* budget)
{
    // Each reference is a word of code: no chunk's chains can together hold
    // more references than the file has words.
    if (count > *budget) {
        GameData_Fail("Function %s claims %u references; with the chains before it that is more than the file can hold",
                      name, count);
        return false;
    }
    *budget -= count;
    uint32_t reference = first;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t link = 0;
        if (reference > chunk.fileSize - 4 || !chunk.FileWord(reference + linkAt, &link)) {
            GameData_Fail("A reference to function %s at offset %u lies outside the file", name, reference);
            return false;
        }
        uint32_t written = static_cast<uint32_t>(id);
        if (newFormat && reference >= 4) {
            uint16_t before = 0;
            std::memcpy(&before, chunk.file + reference - 4, 2);
            if (before == 0xFFF5) written |= 0x06000000u;
        }
        WriteFileWord(chunk, reference + linkAt, written);
        reference += link;
    }
    return true;
}

}  // namespace

bool CODE_Walk(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The CODE chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    const bool newFormat = g_GameHeader.formatVersion >= 15;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = 0;
        uint32_t length = 0;
        chunk.Word(4 + i * 4, &entry);
        if (!chunk.FileWord(entry + 4, &length)) {
            GameData_Fail("Code entry %u at offset %u lies outside the file", i, entry);
            return false;
        }
        if (!newFormat) {
            if (!WalkBytecode(chunk, entry + 8, length, true)) return false;
            continue;
        }
        uint32_t relative = 0;
        uint32_t walkWord = 0;
        if (!chunk.FileWord(entry + 12, &relative) || !chunk.FileWord(entry + 16, &walkWord)) {
            GameData_Fail("Code entry %u at offset %u is cut off by the end of the file", i, entry);
            return false;
        }
        if (walkWord != 0) continue;
        const int64_t start = static_cast<int64_t>(entry) + 12 + static_cast<int32_t>(relative);
        if (start < 0 || start > chunk.fileSize) {
            GameData_Fail("Code entry %u points at bytecode outside the file", i);
            return false;
        }
        if (!WalkBytecode(chunk, static_cast<uint32_t>(start), length, false)) return false;
    }
    return true;
}

bool Code_LinkFunctions(const ChunkView& chunk)
{
    const bool newFormat = g_GameHeader.formatVersion >= 15;
    uint32_t records = chunk.length / 12;
    uint32_t at = 0;
    if (newFormat) {
        if (!chunk.Word(0, &records) || records > (chunk.length - 4) / 12) {
            GameData_Fail("The FUNC chunk's count does not fit its %u bytes", chunk.length);
            return false;
        }
        at = 4;
    }
    uint64_t budget = chunk.fileSize / 4;
    for (uint32_t i = 0; i < records; ++i, at += 12) {
        uint32_t nameOffset = 0;
        uint32_t count = 0;
        uint32_t first = 0;
        chunk.Word(at, &nameOffset);
        chunk.Word(at + 4, &count);
        chunk.Word(at + 8, &first);
        const char* name = chunk.Text(nameOffset);
        if (name == nullptr) {
            GameData_Fail("Function name %u at offset %u lies outside the file", i, nameOffset);
            return false;
        }
        int32_t id = -1;
        if (!Builtin_Find(name, &id)) MissingFunction(name);
        FrameCopy_NoteGameFunction(name);
        if (!PatchChain(chunk, name, first, count, newFormat ? 0 : 4, id, newFormat, &budget)) return false;
    }
    // The code-locals table follows the records: the debugger's names of each unit's locals.
    return !newFormat || Variable_LoadCodeLocals(chunk, at);
}

namespace {

// A list of code indexes: each must name code the game has, or the script it
// stands for would silently never run.
bool ReadCodeList(const ChunkView& chunk, const char* what, CodeIndexList* list)
{
    CodeIndexList read;
    if (!GameData_ReadCountedList(chunk, what, &read)) return false;
    for (uint32_t i = 0; i < read.count; ++i) {
        uint32_t index = 0;
        chunk.FileWord(read.offset + i * 4, &index);
        if (!GameData_CodeIndexValid(static_cast<int32_t>(index))) {
            GameData_Fail("%s entry %u names code %d, which the game does not have", what, i,
                          static_cast<int32_t>(index));
            return false;
        }
    }
    *list = read;
    return true;
}

}  // namespace

bool GLOB_Load(const ChunkView& chunk) { return ReadCodeList(chunk, "GLOB", &g_GlobalInitCodes); }
bool QWEN_Load(const ChunkView& chunk) { return ReadCodeList(chunk, "QWEN", &g_GameEndCodes); }
