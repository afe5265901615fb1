// Bounds-checked reading of the game-data file held in memory.
//
// Every offset and count in the file is checked against the loaded bytes
// before use: a corrupt or truncated file must end in a clear message, never
// in a read outside the block.
#pragma once

#include <cstdint>
#include <cstring>

struct ChunkView {
    const uint8_t* file = nullptr;  // the whole file
    uint32_t fileSize = 0;
    uint32_t start = 0;  // file offset of the chunk's data
    uint32_t length = 0;
    uint32_t tag = 0;

    const uint8_t* Data() const { return file + start; }

    // A 32-bit little-endian word at a byte offset inside the chunk.
    bool Word(uint32_t offset, uint32_t* out) const
    {
        if (offset > length || length - offset < 4) return false;
        std::memcpy(out, file + start + offset, 4);
        return true;
    }

    bool HasBytes(uint32_t offset, uint32_t count) const { return offset <= length && length - offset >= count; }

    // A 32-bit word at an absolute file offset.
    bool FileWord(uint32_t fileOffset, uint32_t* out) const
    {
        if (fileOffset > fileSize || fileSize - fileOffset < 4) return false;
        std::memcpy(out, file + fileOffset, 4);
        return true;
    }

    // A zero-terminated text at an absolute file offset: null for offset 0, and
    // for an offset outside the file or a text without terminator in it.
    const char* Text(uint32_t fileOffset) const
    {
        if (fileOffset == 0 || fileOffset >= fileSize) return nullptr;
        const void* terminator = std::memchr(file + fileOffset, 0, fileSize - fileOffset);
        return terminator != nullptr ? reinterpret_cast<const char*>(file + fileOffset) : nullptr;
    }
};

// A tag of four letters read as a little-endian word: "GEN8" is 0x384E4547.
constexpr uint32_t ChunkTag(const char (&letters)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[3])) << 24;
}

// The tag as printable text (non-printable bytes shown as '?').
struct ChunkTagText {
    char text[5];
    explicit ChunkTagText(uint32_t tag)
    {
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>((tag >> (8 * i)) & 0xff);
            text[i] = (c >= 0x20 && c < 0x7f) ? c : '?';
        }
        text[4] = '\0';
    }
};
