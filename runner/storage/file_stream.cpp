/*
 * Keeps a file as bytes in memory behind an interface like C's stdio. Opening loads or creates the
 * contents, and reads, writes and seeks share one position. Closing a writable stream hands the
 * first used bytes to LoadSave_WriteSaveFile under saveName, so written bytes reach the disk only
 * through LoadSave_fclose, which also frees the stream. The position may lie past the contents:
 * readers take that as the end, while a write there first grows the contents.
 */
#include "runner/storage/file_stream.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/memory/memory_manager.h"
#include "runner/storage/load_save.h"

LoadSaveStream* LoadSave_fopen(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr) return nullptr;
    // Only 'r' and 'a' load an existing file, so "w" and "w+" start empty, while "r+" loads the
    // file and can also write it.
    const bool read = std::strpbrk(mode, "ra") != nullptr;
    const bool write = std::strpbrk(mode, "wa+") != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    LoadSaveStream* stream = nullptr;
    if (read) {
        int32_t size = 0;
        uint8_t* bytes = LoadSave_LoadBundleFile(name, &size);
        if (bytes == nullptr) bytes = LoadSave_LoadSaveFile(name, &size);
        if (bytes != nullptr) {
            stream = new LoadSaveStream();
            stream->contents.assign(bytes, bytes + size);
            MM_Free(bytes);
            // The mark is skipped, not removed: it stays in the contents, so a later save writes
            // it back.
            if (text && size >= 3 && std::memcmp(stream->contents.data(), "\xEF\xBB\xBF", 3) == 0) stream->position = 3;
        }
    }
    if (!write) return stream;
    if (stream != nullptr) {
        if (append) stream->position = stream->contents.size();
        // Without this a close would cut the file short: after "r+" on 10 bytes and a 2-byte write
        // at the start, all 10 must still be saved.
        stream->used = stream->contents.size();
    } else {
        stream = new LoadSaveStream();
    }
    stream->saveName = name;
    stream->writable = true;
    return stream;
}

LoadSaveStream* LoadSave_OpenBytes(const void* data, size_t size)
{
    auto* stream = new LoadSaveStream();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0) stream->contents.assign(bytes, bytes + size);
    return stream;
}

bool LoadSave_fclose(LoadSaveStream* stream)
{
    if (stream == nullptr) return false;
    bool saved = true;
    // A writable stream without a name (a refused one) saves nothing: that
    // is a failed save, not a successful one.
    if (stream->writable && stream->saveName.empty()) saved = false;
    if (stream->writable && !stream->saveName.empty()) {
        // Keeps the saved length inside the contents, whatever used holds.
        const size_t used = std::min(stream->used, stream->contents.size());
        saved = LoadSave_WriteSaveFile(stream->saveName.c_str(), stream->contents.data(), used);
    }
    delete stream;
    return saved;
}

int32_t LoadSave_fgetc(LoadSaveStream* stream)
{
    // A stored 0xFF byte also comes back as 255, so a caller must ask LoadSave_feof before the
    // read to tell the two apart.
    if (stream->position < stream->contents.size()) return stream->contents[stream->position++];
    ++stream->position;
    return 255;
}

size_t LoadSave_fread(void* data, size_t size, size_t count, LoadSaveStream* stream)
{
    if (size == 0 || stream->position >= stream->contents.size()) return 0;
    // Counts whole items only: with 10 bytes left and a size of 4, two items are copied and the
    // last 2 bytes stay unread.
    const size_t available = (stream->contents.size() - stream->position) / size;
    const size_t items = std::min(count, available);
    std::memcpy(data, stream->contents.data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

size_t LoadSave_fwrite(const void* data, size_t size, size_t count, LoadSaveStream* stream)
{
    if (size == 0 || count == 0) return 0;
    // Refuses a product that would overflow; the test on end below does the same for the sum with
    // the position.
    if (count > SIZE_MAX / size) return 0;
    const size_t bytes = size * count;
    const size_t end = stream->position + bytes;
    if (end < stream->position) return 0;
    // Growing fills any gap with zeros: with 4 bytes and the position at 6, writing one byte gives
    // 7 bytes, of which 4 and 5 are zero.
    if (end > stream->contents.size()) stream->contents.resize(end);
    std::memcpy(stream->contents.data() + stream->position, data, bytes);
    stream->position = end;
    // Only ever grows, so seeking back and overwriting a few bytes does not shorten the saved
    // file.
    stream->used = std::max(stream->used, end);
    return count;
}

size_t LoadSave_fputs(LoadSaveStream* stream, const char* text)
{
    if (text == nullptr) return 0;
    size_t written = 0;
    const char* run = text;
    for (const char* c = text; *c != '\0'; ++c) {
        // For "a\nb\r\nc" the first LF flushes "a" and a new CR LF; the second follows a CR, so
        // "b\r\nc" goes out in one run, 7 bytes in total.
        if (*c != '\n' || (c > text && c[-1] == '\r')) continue;
        written += LoadSave_fwrite(run, 1, static_cast<size_t>(c - run), stream);
        written += LoadSave_fwrite("\r\n", 1, 2, stream);
        run = c + 1;
    }
    written += LoadSave_fwrite(run, 1, std::strlen(run), stream);
    return written;
}

int64_t LoadSave_fseek(LoadSaveStream* stream, int64_t offset, int32_t whence)
{
    const int64_t size = static_cast<int64_t>(stream->contents.size());
    int64_t target = static_cast<int64_t>(stream->position);
    switch (whence) {
    case 0: target = offset; break;
    case 1: target += offset; break;
    // With 10 bytes, an offset of 3 gives position 7, and a negative offset gives the end.
    case 2: target = size - std::clamp<int64_t>(offset, 0, size); break;
    default: return target;
    }
    // Only the start is a limit here; whence 0 and 1 may go past the end.
    stream->position = static_cast<size_t>(std::max<int64_t>(target, 0));
    return static_cast<int64_t>(stream->position);
}

int64_t LoadSave_ftell(const LoadSaveStream* stream) { return static_cast<int64_t>(stream->position); }

bool LoadSave_feof(const LoadSaveStream* stream) { return stream->position >= stream->contents.size(); }

bool LoadSave_feoln(const LoadSaveStream* stream)
{
    if (LoadSave_feof(stream)) return true;
    const uint8_t c = stream->contents[stream->position];
    return c == '\r' || c == '\n';
}

double LoadSave_ReadReal(LoadSaveStream* stream)
{
    const size_t size = stream->contents.size();
    // strchr also matches the terminator of its list, so the separate test for 0 keeps a zero byte
    // from counting as white space. Line ends are skipped, so the number may stand on a later
    // line.
    while (stream->position < size && std::strchr(" \t\n\v\f\r", stream->contents[stream->position]) != nullptr &&
           stream->contents[stream->position] != 0)
        ++stream->position;
    if (stream->position >= size) return 0.0;
    // The number is read from a terminated copy of the rest of the line at
    // most: strtod must not run past the contents.
    const auto* start = reinterpret_cast<const char*>(stream->contents.data() + stream->position);
    size_t length = 0;
    while (stream->position + length < size && length < 512 && start[length] != '\0' && start[length] != '\n' &&
           start[length] != '\r')
        ++length;
    const std::string text(start, length);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Moves past just what strtod used: "12abc" gives 12 and leaves the position at 'a'. Without a
    // number nothing is used and only the white space has been passed.
    stream->position += static_cast<size_t>(end - text.c_str());
    return value;
}
