// The Ogg Vorbis files the build encodes for the audio tests
// (tools/make_ogg_fixtures.cpp): a sine at half scale, named by channels,
// rate and frames.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ogg_fixtures {

inline std::string Path(int channels, long rate, int frames)
{
    return std::string(CORVELLAN_OGG_FIXTURES) + "/tone_" + std::to_string(channels) + "ch_" + std::to_string(rate) +
           "_" + std::to_string(frames) + ".ogg";
}

// The whole file; empty when it is missing.
inline std::vector<uint8_t> Load(int channels, long rate, int frames)
{
    std::ifstream in(Path(channels, rate, frames), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ogg_fixtures
