/*
 * Builds a skeleton block as a flat byte vector: a header with the text lengths, the two scrambled
 * texts, then the image or page data. The version decides both the header's tail and what follows
 * the texts, so the two version tests must agree. Nothing is padded here, so what comes after the
 * texts may start at any byte.
 */
#include "tools/gamedata/skeleton_block_writer.h"

#include <cstring>

#include "runner/assets/skeleton_block.h"

namespace gamedata {

namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    const size_t at = out.size();
    out.resize(at + 4);
    // Copies the word in the host's byte order.
    std::memcpy(&out[at], &word, 4);
}

void PutScrambled(std::vector<uint8_t>& out, const std::string& text)
{
    const size_t at = out.size();
    out.insert(out.end(), text.begin(), text.end());
    // Scrambles the appended copy in place, so the description keeps its plain text. Each text is
    // scrambled by its own call, starting from its own first byte.
    Skeleton_ScrambleText(out.data() + at, text.size());
}

}  // namespace

std::vector<uint8_t> WriteSkeletonBlock(const SkeletonBlockDescription& block)
{
    std::vector<uint8_t> out;
    PutWord(out, block.version);
    PutWord(out, 0);
    PutWord(out, static_cast<uint32_t>(block.json.size()));
    PutWord(out, static_cast<uint32_t>(block.atlas.size()));
    if (block.version <= 1) {
        for (const uint32_t word : block.imageWords) PutWord(out, word);
    } else {
        PutWord(out, static_cast<uint32_t>(block.pages.size()));
    }
    PutScrambled(out, block.json);
    PutScrambled(out, block.atlas);
    if (block.version <= 1) {
        out.insert(out.end(), block.image.begin(), block.image.end());
    } else {
        for (const SkeletonBlockPage& page : block.pages) {
            PutWord(out, page.width);
            PutWord(out, page.height);
            PutWord(out, page.third);
        }
    }
    return out;
}

}  // namespace gamedata
