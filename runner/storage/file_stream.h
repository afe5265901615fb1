// LoadSaveStream: a whole file held in memory. Opening reads the file
// whole; reads, writes and seeks act on the bytes in memory; closing a
// writable stream writes it back whole (through a new file that then takes
// the name, so an interrupted save leaves the old file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LoadSaveStream {
    std::vector<uint8_t> contents;
    size_t position = 0;
    size_t used = 0;       // the end of what a close saves
    std::string saveName;  // set only when writable
    bool writable = false;
};

// Mode letters, looked for anywhere in the mode: 'r' reads; 'w' writes;
// 'a' reads, writes and starts at the end; '+' writes; 't' marks text (a
// UTF-8 byte-order mark is then passed over). The read step looks beside
// the game first, then in the save area. Null when reading alone was asked
// and the file is nowhere.
LoadSaveStream* LoadSave_fopen(const char* name, const char* mode);
// A stream reading the bytes given.
LoadSaveStream* LoadSave_OpenBytes(const void* data, size_t size);
// Saves a writable stream, then frees it. False when the save failed.
bool LoadSave_fclose(LoadSaveStream* stream);
// The next byte, or 255 at the end (the position still moves one on).
int32_t LoadSave_fgetc(LoadSaveStream* stream);
size_t LoadSave_fread(void* data, size_t size, size_t count, LoadSaveStream* stream);
size_t LoadSave_fwrite(const void* data, size_t size, size_t count, LoadSaveStream* stream);
// Writes the text with every LF not after a CR written as CR LF; the count
// of bytes written.
size_t LoadSave_fputs(LoadSaveStream* stream, const char* text);
// whence 0 from the start, 1 from the position, 2 that many bytes before
// the end (clamped to the contents); the new position.
int64_t LoadSave_fseek(LoadSaveStream* stream, int64_t offset, int32_t whence);
int64_t LoadSave_ftell(const LoadSaveStream* stream);
bool LoadSave_feof(const LoadSaveStream* stream);
// At the end, or at a CR or LF (not consumed).
bool LoadSave_feoln(const LoadSaveStream* stream);
// Passes white space, then reads the longest number there (0 when none);
// the rest of the line stays unread.
double LoadSave_ReadReal(LoadSaveStream* stream);
