// The options chunk (OPTN): the new layout (a negative first word, version,
// the option bits) or the old one (one word per flag), then the constants
// as pairs of string references.
#include "tools/gamedata/options_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {
namespace {

uint32_t Bit(uint32_t flags, uint32_t bit) { return (flags >> bit) & 1u; }

void WriteNewLayout(ChunkBuilder& chunk, const OptionsDescription& options)
{
    // Words not assigned below go out as 0, which keeps the later ones at their fixed positions.
    uint32_t words[15] = {};
    words[0] = 0x80000000u;
    words[1] = options.version;
    // The flags are stored whole here; the old layout spreads them over separate words.
    words[2] = options.flags;
    words[4] = static_cast<uint32_t>(options.percentage);
    words[5] = options.windowColour;
    words[9] = static_cast<uint32_t>(options.word9);
    words[10] = static_cast<uint32_t>(options.word10);
    words[14] = options.word14Flag ? 1 : 0;
    for (uint32_t word : words) chunk.U32(word);
}

// Fills a fixed block of 35 words in which each flag bit takes a word of its own, 0 or 1. Bits 2,
// 7 and 19 and the options' version have no word here, so they are lost in this layout.
void WriteOldLayout(ChunkBuilder& chunk, const OptionsDescription& options)
{
    const uint32_t f = options.flags;
    uint32_t words[35] = {};
    words[0] = Bit(f, 0);
    words[1] = Bit(f, 1);
    words[3] = Bit(f, 3);
    words[4] = Bit(f, 4);
    words[5] = static_cast<uint32_t>(options.percentage);
    words[6] = Bit(f, 5);
    words[7] = Bit(f, 6);
    words[8] = options.windowColour;
    words[13] = Bit(f, 8);
    words[14] = static_cast<uint32_t>(options.word9);
    words[15] = Bit(f, 9);
    // Five consecutive bits land in words 16 to 20; bit 12, for example, goes to word 18.
    for (uint32_t bit = 10; bit <= 14; ++bit) words[16 + bit - 10] = Bit(f, bit);
    words[21] = static_cast<uint32_t>(options.word10);
    words[22] = Bit(f, 15);
    words[23] = Bit(f, 16);
    words[27] = Bit(f, 17);
    words[28] = options.word14Flag ? 1 : 0;
    words[29] = Bit(f, 18);
    words[31] = Bit(f, 20);
    words[32] = Bit(f, 21);
    words[33] = Bit(f, 22);
    words[34] = Bit(f, 23);
    for (uint32_t word : words) chunk.U32(word);
}

}  // namespace

void WriteOptions(GameDataWriter& writer, const OptionsDescription& options)
{
    ChunkBuilder& chunk = writer.AddChunk("OPTN");
    if (options.newFormat)
        WriteNewLayout(chunk, options);
    else
        WriteOldLayout(chunk, options);
    // The constants follow either layout in the same form: a count, then two words per constant,
    // in the order given.
    chunk.U32(static_cast<uint32_t>(options.constants.size()));
    for (const auto& [name, value] : options.constants) {
        chunk.StringRef(name);
        chunk.StringRef(value);
    }
}

}  // namespace gamedata
