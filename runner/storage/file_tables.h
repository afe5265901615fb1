// The tables of open text and binary files behind the file built-ins. Ids
// run from 1 to 31; slot 0 is never handed out.
#pragma once

#include <cstdint>
#include <string>

struct LoadSaveStream;

constexpr int32_t kFileSlots = 32;

enum TextFileMode : int32_t {
    TEXT_FILE_FREE = 0,
    TEXT_FILE_READ = 1,
    TEXT_FILE_WRITE = 2,
};

struct TextFileSlot {
    std::string name;
    LoadSaveStream* stream = nullptr;
    int32_t mode = TEXT_FILE_FREE;
};

struct BinFileSlot {
    std::string name;
    LoadSaveStream* stream = nullptr;
    int32_t mode = 0;  // as given to file_bin_open: 0 read, 1 write, else both
    bool inUse = false;
};

extern TextFileSlot g_TextFiles[kFileSlots];
extern BinFileSlot g_BinFiles[kFileSlots];

// Closes the text files still open, saving the writable ones.
void FileText_CloseAll();

// Ends the directory search and frees its names.
void FileFind_Reset();

// The resolving area of the file built-ins.
constexpr size_t kFilePathCapacity = 2048;
