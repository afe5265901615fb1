// The header chunk (GEN8), laid out for the description's format version.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

namespace gamedata {
namespace {

// Gives the index of the word that holds the room count; the room indexes follow it directly. From
// version 8 on it lies just past the last fixed word or leaves a gap: version 13 fills word 30, so
// the count is word 31. A new fixed word in WriteHeader must move this too, or Set throws.
uint32_t RoomOrderCountWord(uint32_t version)
{
    if (version < 8) return 11;
    if (version < 10) return 25;
    if (version == 10) return 26;
    if (version == 11) return 28;
    if (version == 12) return 30;
    if (version == 13) return 31;
    return 32;
}

// The header's words, each set at most once.
class HeaderWords {
public:
    // Grows the header on demand, filling skipped words with 0. A second write to a word throws,
    // so two parts of the layout that overlap stop the build instead of overwriting each other.
    void Set(uint32_t word, uint32_t value)
    {
        if (word >= m_values.size()) {
            m_values.resize(word + 1, 0);
            m_set.resize(word + 1, false);
        }
        if (m_set[word]) throw std::invalid_argument("header word " + std::to_string(word) + " is used twice");
        m_values[word] = value;
        m_set[word] = true;
    }
    // Claims the word through Set first, so a clash is caught for strings too. Absent text leaves
    // a plain 0, while an empty string that is present still becomes a string reference.
    void SetString(uint32_t word, const std::optional<std::string>& text)
    {
        Set(word, 0);
        if (text) m_strings.push_back({word, *text});
    }
    void Write(ChunkBuilder& chunk) const
    {
        // Short headers are filled up with zeros to 32 words; longer ones keep their full length.
        const size_t count = std::max<size_t>(m_values.size(), 32);
        for (size_t word = 0; word < count; ++word) {
            const std::string* text = nullptr;
            for (const auto& entry : m_strings)
                if (entry.word == word) text = &entry.text;
            if (text != nullptr)
                chunk.StringRef(*text);
            else
                chunk.U32(word < m_values.size() ? m_values[word] : 0);
        }
    }

private:
    struct StringWord {
        uint32_t word;
        std::string text;
    };
    std::vector<uint32_t> m_values;
    std::vector<bool> m_set;
    std::vector<StringWord> m_strings;
};

}  // namespace

void WriteHeader(GameDataWriter& writer, const HeaderDescription& header)
{
    const uint32_t version = header.formatVersion;
    // A larger version would spill out of the second byte of word 0, where the shift below puts
    // it.
    if (version > 255) throw std::invalid_argument("the format version is one byte");
    HeaderWords words;
    // The low bit is set when debug is off: version 14 gives 0xE01 without debug and 0xE00 with
    // it.
    words.Set(0, (header.debug ? 0u : 1u) | version << 8);
    words.SetString(1, header.name);
    words.SetString(2, header.configName);
    words.Set(3, header.lastInstanceId);
    words.Set(4, header.lastTileId);
    words.Set(5, header.gameId);
    words.SetString(10, header.gameName);
    if (version >= 8) {
        words.Set(15, static_cast<uint32_t>(header.windowWidth));
        words.Set(16, static_cast<uint32_t>(header.windowHeight));
    }
    words.Set(17, header.windowFlags);
    if (version >= 10) words.SetString(25, header.displayName);
    if (version >= 11) {
        words.Set(26, 0);
        words.Set(27, 0);
    }
    if (version >= 12) {
        // The 64-bit mask is split with its low half first.
        words.Set(28, static_cast<uint32_t>(header.featureMask));
        words.Set(29, static_cast<uint32_t>(header.featureMask >> 32));
    }
    if (version >= 13) words.Set(30, 0);
    if (version >= 14) words.Set(31, 6502);

    const uint32_t countWord = RoomOrderCountWord(version);
    const auto rooms = static_cast<uint32_t>(header.roomOrder.size());
    words.Set(countWord, rooms);
    for (uint32_t i = 0; i < rooms; ++i) words.Set(countWord + 1 + i, static_cast<uint32_t>(header.roomOrder[i]));
    // These words move with the room count. With 3 rooms the count is word 32, the rooms are 33 to
    // 35, the zeros are 36 to 45 and the speed is word 46.
    if (version >= 14) {
        for (uint32_t i = 0; i < 10; ++i) words.Set(33 + rooms + i, 0);
        uint32_t speedBits = 0;
        static_assert(sizeof(float) == 4);
        // Copies the float's bit pattern; a cast would store the speed rounded to an integer.
        std::memcpy(&speedBits, &header.gameSpeed, 4);
        words.Set(43 + rooms, speedBits);
    }
    words.Write(writer.AddChunk("GEN8"));
}

}  // namespace gamedata
