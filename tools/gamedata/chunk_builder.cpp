/*
 * Builds a chunked file in memory in two phases. While chunks are being filled, a word that must
 * hold a file offset is only noted as a fixup, because offsets depend on the final size of the
 * chunks before it. Finish then gathers the strings, fills the string chunk, computes where each
 * chunk starts, patches the noted words and joins everything. Finish appends to the string chunk,
 * so a second call would write the table again.
 */
#include "tools/gamedata/chunk_builder.h"

#include <cstring>
#include <stdexcept>

namespace gamedata {

void ChunkBuilder::U16(uint16_t value)
{
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void ChunkBuilder::U32(uint32_t value)
{
    // Shifting gives the low byte first whatever the host's byte order: 0x01020304 is written as
    // 04 03 02 01.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

void ChunkBuilder::U64(uint64_t value)
{
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void ChunkBuilder::F32(float value)
{
    // Copies the bit pattern, where a cast would convert the number: 1.0f is written as
    // 0x3f800000.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void ChunkBuilder::F64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    U64(bits);
}

void ChunkBuilder::Bytes(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void ChunkBuilder::PatchU32(uint32_t at, uint32_t value)
{
    // A patch never grows the chunk: all four bytes must be there already.
    if (at + 4 > m_bytes.size()) throw std::logic_error("patch past the end of chunk " + m_tag);
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ChunkBuilder::StringRef(const std::optional<std::string>& text)
{
    // Size() is read before the word is appended, so the fixup names that word. Without text there
    // is no fixup and the 0 stays.
    if (text) m_stringFixups.push_back({Size(), *text});
    U32(0);
}

void ChunkBuilder::LabelRef(const Label& label)
{
    m_labelFixups.push_back({Size(), label});
    U32(0);
}

// Appends nothing: the word must exist by the time Finish patches it, or PatchU32 throws.
void ChunkBuilder::PatchLabelRef(uint32_t at, const Label& label) { m_labelFixups.push_back({at, label}); }

GameDataWriter::GameDataWriter() = default;

ChunkBuilder& GameDataWriter::AddChunk(const std::string& tag)
{
    // The layout in Finish counts 8 bytes per chunk header, which holds only for a four-byte tag.
    if (tag.size() != 4) throw std::invalid_argument("a chunk tag has four letters: " + tag);
    // Each builder is allocated on its own, so references handed out earlier stay valid when the
    // list grows.
    m_chunks.push_back(std::make_unique<ChunkBuilder>(tag));
    m_chunks.back()->m_index = static_cast<int>(m_chunks.size()) - 1;
    return *m_chunks.back();
}

uint32_t GameDataWriter::StringIndex(const std::string& text)
{
    auto found = m_stringIndexes.find(text);
    if (found != m_stringIndexes.end()) return found->second;
    const auto index = static_cast<uint32_t>(m_strings.size());
    m_strings.push_back(text);
    m_stringIndexes.emplace(text, index);
    return index;
}

void GameDataWriter::AddStringChunk(const std::vector<std::string>& strings)
{
    if (m_stringChunk >= 0) throw std::logic_error("the string chunk is added once");
    for (const std::string& text : strings) StringIndex(text);
    // Only takes the chunk's place in the file; its content is written by Finish, once the strings
    // are known.
    AddChunk("STRG");
    m_stringChunk = static_cast<int>(m_chunks.size()) - 1;
}

std::vector<uint8_t> GameDataWriter::Finish()
{
    // This has to come before the table is written, since its size depends on the number of
    // strings. Equal texts share one entry.
    for (const auto& chunk : m_chunks)
        for (const auto& fixup : chunk->m_stringFixups) StringIndex(fixup.text);
    if (m_stringChunk < 0) AddStringChunk();

    // The string chunk: count, offset table, then {length, text, 0} per string.
    ChunkBuilder& strings = *m_chunks[static_cast<size_t>(m_stringChunk)];
    strings.U32(static_cast<uint32_t>(m_strings.size()));
    const uint32_t tableAt = strings.Size();
    strings.Pad(4 * m_strings.size());
    std::vector<uint32_t> lengthAt(m_strings.size());
    for (size_t i = 0; i < m_strings.size(); ++i) {
        lengthAt[i] = strings.Size();
        strings.U32(static_cast<uint32_t>(m_strings[i].size()));
        strings.Bytes(m_strings[i].data(), m_strings[i].size());
        strings.U8(0);
        strings.PatchLabelRef(tableAt + static_cast<uint32_t>(4 * i),
                              Label{m_stringChunk, lengthAt[i]});
    }

    // Layout: every chunk's data follows its 8-byte header.
    std::vector<uint32_t> chunkStart(m_chunks.size());
    // Starts after the file's own 8-byte header. The first chunk's data begins at 16; if it is 10
    // bytes long, position becomes 26 and the next data begins at 34.
    uint64_t position = 8;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        chunkStart[i] = static_cast<uint32_t>(position + 8);
        position += 8 + m_chunks[i]->Size();
    }
    // Checked before the 32-bit starts are used, as they would have wrapped in a larger file.
    if (position > 0xffffffffull) throw std::length_error("the game-data file would exceed 4 GB");

    auto resolve = [&](const Label& label) -> uint32_t {
        if (label.chunk < 0 || static_cast<size_t>(label.chunk) >= m_chunks.size())
            throw std::logic_error("a label names no chunk");
        return chunkStart[static_cast<size_t>(label.chunk)] + label.offset;
    };
    // Patching overwrites words in place and changes no size, so the computed starts stay true.
    for (auto& chunk : m_chunks) {
        for (const auto& fixup : chunk->m_stringFixups) {
            const uint32_t index = m_stringIndexes.at(fixup.text);
            // The label names the length word; adding 4 moves on to the text.
            chunk->PatchU32(fixup.at, resolve(Label{m_stringChunk, lengthAt[index]}) + 4);
        }
        for (const auto& fixup : chunk->m_labelFixups) chunk->PatchU32(fixup.at, resolve(fixup.label));
    }

    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(position));
    auto word = [&file](uint32_t value) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    file.insert(file.end(), {'F', 'O', 'R', 'M'});
    // The size word leaves out the 8 bytes of the header it belongs to.
    word(static_cast<uint32_t>(position - 8));
    for (const auto& chunk : m_chunks) {
        file.insert(file.end(), chunk->Tag().begin(), chunk->Tag().end());
        word(chunk->Size());
        file.insert(file.end(), chunk->Bytes().begin(), chunk->Bytes().end());
    }
    return file;
}

}  // namespace gamedata
