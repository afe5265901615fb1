/*
 * Reduces a frame to 256 colours by training a small neural net on sampled pixels, then finds the
 * nearest learnt colour for a given one. Init, Learn, BuildIndex and Search must run in that
 * order, since each works on what the earlier calls left in the shared ColourQuantiser. Learn lets
 * Contest choose an entry for a sample and pulls that entry and its neighbours towards it.
 * BuildIndex sorts the result by its second component, which lets Search stop early.
 */
#include "runner/image/gif_quantiser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

using Q = ColourQuantiser;

void Quantiser_ColourOf(uint32_t pixel, double out[3])
{
    out[0] = static_cast<double>(pixel >> 16 & 0xFFu);
    out[1] = static_cast<double>(pixel >> 8 & 0xFFu);
    out[2] = static_cast<double>(pixel & 0xFFu);
}

void Quantiser_Move(double entry[3], const double colour[3], double factor)
{
    for (int32_t k = 0; k < 3; ++k) entry[k] -= (entry[k] - colour[k]) * factor;
}

// The winner's neighbours move too, less the further they are.
void Quantiser_MoveNeighbours(Q* q, int32_t winner, int32_t radius, double a, const double colour[3])
{
    // Both bounds are exclusive and low is at least 2, so the reserved entries stay put: winner 5
    // with radius 32 moves entries 3, 4 and 6 to 36.
    const int32_t high = std::min(winner + radius, Q::kEntries);
    const int32_t low = std::max(winner - radius, Q::kReserved - 1);
    const auto radiusSquared = static_cast<double>(radius) * radius;
    for (int32_t k = 0;; ++k) {
        const int32_t up = winner + 1 + k;
        const int32_t down = winner - 1 - k;
        if (up >= high && down <= low) break;
        // At radius 32 the nearest pair gets the whole of a and the last, k = 30, gets (1024 -
        // 900) / 1024, about 0.12 of it. The division needs a radius above 0, which Learn checks.
        const double factor = a * (radiusSquared - static_cast<double>(k) * k) / radiusSquared;
        if (up < high) Quantiser_Move(q->network[up], colour, factor);
        if (down > low) Quantiser_Move(q->network[down], colour, factor);
    }
}

}  // namespace

void Quantiser_Init(ColourQuantiser* q, const uint32_t* pixels, int32_t count)
{
    q->pixels.assign(pixels, pixels + (count > 0 ? count : 0));
    for (int32_t k = 0; k < 3; ++k) {
        q->network[0][k] = 0.0;
        q->network[1][k] = 255.0;
        q->network[2][k] = 0.0;
    }
    // The other entries start as an even grey ramp, from 0 at entry 3 to about 254 at entry 255.
    for (int32_t i = Q::kReserved; i < Q::kEntries; ++i)
        for (int32_t k = 0; k < 3; ++k) q->network[i][k] = static_cast<double>(i - Q::kReserved) * 255.0 / 253.0;
    for (int32_t i = 0; i < Q::kEntries; ++i) {
        q->frequency[i] = 1.0 / Q::kEntries;
        q->bias[i] = 0.0;
    }
}

int32_t Quantiser_Step(int32_t count)
{
    // A prime step that does not divide the count reaches every position before repeating one: 998
    // is 2 x 499, so it takes 491. The product of all four primes exceeds int32_t, so 503 cannot
    // divide a count that gets that far.
    if (count % 499 != 0) return 499;
    if (count % 491 != 0) return 491;
    if (count % 487 != 0) return 487;
    return 503;
}

int32_t Quantiser_Contest(ColourQuantiser* q, const double colour[3])
{
    double bestDistance = 3.4028234663852886e38;
    double bestBiasDistance = bestDistance;
    int32_t best = Q::kReserved;
    int32_t bestBiased = Q::kReserved;
    for (int32_t i = Q::kReserved; i < Q::kEntries; ++i) {
        const double* n = q->network[i];
        const double distance = std::fabs(n[0] - colour[0]) + std::fabs(n[1] - colour[1]) + std::fabs(n[2] - colour[2]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        // An entry that seldom wins gathers a positive bias, which shortens its distance here and
        // gives it a turn.
        const double biased = distance - q->bias[i];
        if (biased < bestBiasDistance) {
            bestBiasDistance = biased;
            bestBiased = i;
        }
        q->frequency[i] -= q->frequency[i] * Q::kBeta;
        q->bias[i] += q->frequency[i] * Q::kBetaGamma;
    }
    // The nearest entry pays for its win with a bias lower by 1, but the entry returned for moving
    // is the nearest after bias.
    q->frequency[best] += Q::kBeta;
    q->bias[best] -= Q::kBetaGamma;
    return bestBiased;
}

void Quantiser_Learn(ColourQuantiser* q)
{
    const auto count = static_cast<int32_t>(q->pixels.size());
    if (count <= 0) return;
    // Fewer than 30 pixels give no samples, and the net keeps its initial colours.
    const int32_t samples = count / Q::kSamplingFactor;
    // Small frames have fewer samples than cycles: decay after every sample then.
    const int32_t delta = std::max(samples / Q::kCycles, 1);
    int32_t alpha = Q::kInitialAlpha;
    int32_t biasedRadius = Q::kInitialBiasedRadius;
    int32_t radius = biasedRadius >> Q::kRadiusBiasShift;
    if (radius <= 1) radius = 0;
    const int32_t alphaDecrease = 30 + (Q::kSamplingFactor - 1) / 3;
    const int32_t step = Quantiser_Step(count);
    int32_t position = 0;
    for (int32_t i = 0; i < samples; ++i) {
        double colour[3];
        Quantiser_ColourOf(q->pixels[static_cast<size_t>(position)], colour);
        if (i == 0)
            for (int32_t k = 0; k < 3; ++k) q->network[Q::kBackgroundEntry][k] = colour[k];
        int32_t winner = -1;
        for (int32_t r = 0; r < Q::kReserved && winner < 0; ++r)
            if (q->network[r][0] == colour[0] && q->network[r][1] == colour[1] && q->network[r][2] == colour[2])
                winner = r;
        if (winner < 0) winner = Quantiser_Contest(q, colour);
        if (winner >= Q::kReserved) {
            const double a = static_cast<double>(alpha) / Q::kInitialAlpha;
            Quantiser_Move(q->network[winner], colour, a);
            if (radius > 0) Quantiser_MoveNeighbours(q, winner, radius, a, colour);
        }
        position += step;
        while (position >= count) position -= count;
        // The radius falls with the biased one: 2048 >> 6 is 32, and after one decay 1980 >> 6 is
        // 30. Below 2 it becomes 0 and only the winner moves.
        if ((i + 1) % delta == 0) {
            alpha -= alpha / alphaDecrease;
            biasedRadius -= biasedRadius / Q::kRadiusDecrease;
            radius = biasedRadius >> Q::kRadiusBiasShift;
            if (radius < 2) radius = 0;
        }
    }
}

void Quantiser_BuildIndex(ColourQuantiser* q)
{
    for (int32_t i = 0; i < Q::kEntries; ++i) {
        for (int32_t k = 0; k < 3; ++k)
            q->palette[i][k] = std::clamp(static_cast<int32_t>(q->network[i][k] + 0.5), 0, 255);
        q->palette[i][3] = i;
    }
    int32_t previous = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < Q::kEntries; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < Q::kEntries; ++j)
            if (q->palette[j][1] < q->palette[smallest][1]) smallest = j;
        if (smallest != i)
            for (int32_t k = 0; k < 4; ++k) std::swap(q->palette[i][k], q->palette[smallest][k]);
        const int32_t value = q->palette[i][1];
        if (value != previous) {
            // A value found in the palette points at the middle of its run, a missing one at the
            // first entry above it. If positions 0 to 3 hold 0 and position 4 holds 7, index[0] is
            // 2 and index[1] to index[6] are 4.
            q->index[previous] = (start + i) >> 1;
            for (int32_t v = previous + 1; v < value; ++v) q->index[v] = i;
            previous = value;
            start = i;
        }
    }
    q->index[previous] = (start + Q::kEntries - 1) >> 1;
    for (int32_t v = previous + 1; v < Q::kEntries; ++v) q->index[v] = Q::kEntries - 1;
}

int32_t Quantiser_Search(const ColourQuantiser* q, int32_t c1, int32_t c2, int32_t c3)
{
    // More than the largest possible distance, 765, so the first entry looked at is taken as the
    // best so far.
    int32_t bestDistance = 1000;
    int32_t best = -1;
    int32_t i = q->index[std::clamp(c2, 0, 255)];
    int32_t j = i - 1;
    while (i < Q::kEntries || j >= 0) {
        if (i < Q::kEntries) {
            const int32_t* p = q->palette[i];
            int32_t distance = p[1] - c2;
            // The palette is sorted by this component, so once it alone is as far off as the best
            // match, nothing further up can be nearer. The walk down ends the same way.
            if (distance >= bestDistance) {
                i = Q::kEntries;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - c1);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - c3);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                ++i;
            }
        }
        if (j >= 0) {
            const int32_t* p = q->palette[j];
            int32_t distance = c2 - p[1];
            if (distance >= bestDistance) {
                j = -1;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - c1);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - c3);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = j;
                    }
                }
                --j;
            }
        }
    }
    return best;
}
