// The skeleton block of a skeleton sprite's record: the JSON and atlas texts
// (scrambled as the runner expects) and the page descriptions. Their forms
// are described in skeleton_formats.md beside this file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct SkeletonBlockPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t third = 0;  // kept by the runner, never used
};

struct SkeletonBlockDescription {
    uint32_t version = 3;
    std::string json;   // plain texts; the writer scrambles them
    std::string atlas;
    std::vector<SkeletonBlockPage> pages;  // versions 2 and 3
    uint32_t imageWords[3] = {0, 0, 0};    // versions 0 and 1: kept, width, height
    std::vector<uint8_t> image;            // versions 0 and 1: the bytes after the texts
};

// The block's bytes from its version word on.
std::vector<uint8_t> WriteSkeletonBlock(const SkeletonBlockDescription& block);

}  // namespace gamedata
