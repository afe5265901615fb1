// The colour quantiser of GIF frames: a neural net of 256 colours trained on
// a sample of the frame's pixels, of which entries 0 to 2 are kept for
// black, white and the background (the first pixel sampled).
#pragma once

#include <cstdint>
#include <vector>

struct ColourQuantiser {
    static constexpr int32_t kCycles = 100;
    static constexpr int32_t kReserved = 3;
    static constexpr int32_t kBackgroundEntry = 2;
    static constexpr int32_t kEntries = 256;
    static constexpr int32_t kSamplingFactor = 30;
    static constexpr int32_t kInitialAlpha = 1024;
    static constexpr int32_t kInitialBiasedRadius = 2048;
    static constexpr int32_t kRadiusBiasShift = 6;
    static constexpr int32_t kRadiusDecrease = 30;
    static constexpr double kGamma = 1024.0;
    static constexpr double kBeta = 1.0 / 1024.0;
    static constexpr double kBetaGamma = kBeta * kGamma;

    // Components in pixel-byte order 2, 1, 0 (blue, green, red of RGBA words).
    double network[kEntries][3] = {};
    int32_t palette[kEntries][4] = {};  // the learnt colours as integers, and each entry's number
    int32_t index[kEntries] = {};       // where a second-component value starts in the sorted palette
    double bias[kEntries] = {};
    double frequency[kEntries] = {};
    std::vector<uint32_t> pixels;
};

// A quantiser on a copy of the frame's pixel words, its net set up.
void Quantiser_Init(ColourQuantiser* quantiser, const uint32_t* pixels, int32_t count);
// The sampling step through `count` pixels: a prime that does not divide it.
int32_t Quantiser_Step(int32_t count);
void Quantiser_Learn(ColourQuantiser* quantiser);
int32_t Quantiser_Contest(ColourQuantiser* quantiser, const double colour[3]);
// Rounds the net into the palette, sorts it by its second component and builds the index.
void Quantiser_BuildIndex(ColourQuantiser* quantiser);
// The palette position nearest to a colour given in component order.
int32_t Quantiser_Search(const ColourQuantiser* quantiser, int32_t c1, int32_t c2, int32_t c3);
