// Building the game-data container: chunks of little-endian words, strings
// referred to by file offset, and labels resolved once the layout is known.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

// A place in the file: a byte offset inside one chunk's data.
struct Label {
    int chunk = -1;
    uint32_t offset = 0;
};

class ChunkBuilder {
public:
    explicit ChunkBuilder(std::string tag) : m_tag(std::move(tag)) {}

    const std::string& Tag() const { return m_tag; }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void F64(double value);
    void Bytes(const void* data, size_t count);
    void Pad(size_t count) { m_bytes.resize(m_bytes.size() + count, 0); }
    // Overwrites a word already written.
    void PatchU32(uint32_t at, uint32_t value);

    // A word holding the file offset of a string's text (0 for none).
    void StringRef(const std::optional<std::string>& text);
    // A word holding the file offset of a label.
    void LabelRef(const Label& label);
    // A word at `at` holding the file offset of the label.
    void PatchLabelRef(uint32_t at, const Label& label);
    // The label of the current end of the chunk (set once the chunk has its index).
    Label Here() const { return Label{m_index, Size()}; }

private:
    friend class GameDataWriter;
    struct StringFixup {
        uint32_t at;
        std::string text;
    };
    struct LabelFixup {
        uint32_t at;
        Label label;
    };

    std::string m_tag;
    int m_index = -1;
    std::vector<uint8_t> m_bytes;
    std::vector<StringFixup> m_stringFixups;
    std::vector<LabelFixup> m_labelFixups;
};

// Collects chunks in file order and lays out the file. Every string referred
// to anywhere lives in the string chunk (STRG) as {u32 length, text, 0}; the
// references point at the text, the string table at the length word.
class GameDataWriter {
public:
    GameDataWriter();

    // A new chunk after the ones added so far.
    ChunkBuilder& AddChunk(const std::string& tag);
    // Places the string chunk here (otherwise it goes last). The strings listed
    // come first in its table, in order; referred-to strings follow.
    void AddStringChunk(const std::vector<std::string>& strings = {});
    // The index a string has in the string table.
    uint32_t StringIndex(const std::string& text);

    // The whole file: "FORM", the size word and the chunks.
    std::vector<uint8_t> Finish();

private:
    std::vector<std::unique_ptr<ChunkBuilder>> m_chunks;
    int m_stringChunk = -1;
    std::vector<std::string> m_strings;
    std::map<std::string, uint32_t> m_stringIndexes;
};

}  // namespace gamedata
