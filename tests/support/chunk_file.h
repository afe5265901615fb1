// A game-data file built word by word for chunk-reader tests: an 8-byte
// header, then the chunk, in little-endian words.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/gamedata/chunk_view.h"

class ChunkFile {
public:
    ChunkFile() : m_bytes(8, 0) {}

    uint32_t Here() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Word(uint32_t value)
    {
        const uint32_t at = Here();
        m_bytes.resize(at + 4);
        std::memcpy(&m_bytes[at], &value, 4);
        return at;
    }
    void Patch(uint32_t at, uint32_t value) { std::memcpy(&m_bytes[at], &value, 4); }
    // The text, its terminating zero, then padding to a word boundary.
    uint32_t Text(const std::string& text)
    {
        const uint32_t at = Here();
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
        return at;
    }
    // A texture-page entry of twelve 16-bit fields.
    uint32_t Entry(const int16_t (&fields)[12])
    {
        const uint32_t at = Here();
        m_bytes.resize(at + sizeof fields);
        std::memcpy(&m_bytes[at], fields, sizeof fields);
        return at;
    }
    void Bytes(std::initializer_list<uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes); }
    // The chunk begins at 8: a count and that many record offsets to patch.
    std::vector<uint32_t> Slots(uint32_t count)
    {
        Word(count);
        std::vector<uint32_t> slots;
        for (uint32_t i = 0; i < count; ++i) slots.push_back(Word(0));
        return slots;
    }
    // The chunk, from byte 8 to the end.
    ChunkView View() const
    {
        ChunkView chunk;
        chunk.file = m_bytes.data();
        chunk.fileSize = static_cast<uint32_t>(m_bytes.size());
        chunk.start = 8;
        chunk.length = chunk.fileSize - 8;
        return chunk;
    }
    std::vector<uint8_t>& Raw() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The chunk with the tag in a finished file (the writer's): a view with no
// file when there is none.
inline ChunkView FindChunk(const std::vector<uint8_t>& file, const char* tag)
{
    for (uint32_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, &file[at + 4], 4);
        if (std::memcmp(&file[at], tag, 4) == 0) {
            uint32_t word = 0;
            std::memcpy(&word, &file[at], 4);
            return ChunkView{file.data(), static_cast<uint32_t>(file.size()), at + 8, length, word};
        }
        at += 8 + length;
    }
    return ChunkView{};
}
