// The panning table of an opened device: one row of speaker gains per
// direction around the listener, 128 rows to a quarter turn.
#include <cmath>
#include <numbers>

#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/mixer.h"
#include "runner/core/value/conversions.h"

namespace {

// Builds the 512 rows of speaker gains and finds the row for a direction. Device_InitPanning picks
// the layout for the device's format, then fills each row at the angle RowAngle gives, sharing the
// sound between neighbouring speakers. PanIndex must number rows as RowAngle does: 0 ahead, 128
// right, 256 behind, 384 left.
struct SpeakerLayout {
    uint32_t formats[3];
    int32_t channels;
    // Can be below channels: the 6-channel layout places 5 speakers, and the one left out keeps
    // gain 0.
    int32_t count;
    // Speakers in panning order, with their angles in degrees (left negative).
    int32_t speakers[8];
    double angles[8];
};

constexpr SpeakerLayout kLayouts[] = {
    {{0x1100, 0x1101, 0x10010}, 1, 1, {kSpeakerFrontCentre}, {0}},
    {{0x1102, 0x1103, 0x10011}, 2, 2, {kSpeakerFrontLeft, kSpeakerFrontRight}, {-90, 90}},
    {{0x1204, 0x1205, 0x1206},
     4,
     4,
     {kSpeakerBackLeft, kSpeakerFrontLeft, kSpeakerFrontRight, kSpeakerBackRight},
     {-135, -45, 45, 135}},
    {{0x120A, 0x120B, 0x120C},
     6,
     5,
     {kSpeakerBackLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerBackRight},
     {-110, -30, 0, 30, 110}},
    {{0x120D, 0x120E, 0x120F},
     7,
     6,
     {kSpeakerSideLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerSideRight,
      kSpeakerBackCentre},
     {-90, -30, 0, 30, 90, 180}},
    {{0x1210, 0x1211, 0x1212},
     8,
     7,
     {kSpeakerBackLeft, kSpeakerSideLeft, kSpeakerFrontLeft, kSpeakerFrontCentre, kSpeakerFrontRight, kSpeakerSideRight,
      kSpeakerBackRight},
     {-150, -90, -30, 0, 30, 90, 150}},
};

const SpeakerLayout* FindLayout(uint32_t format)
{
    for (const SpeakerLayout& layout : kLayouts) {
        for (uint32_t f : layout.formats)
            if (f == format) return &layout;
    }
    return nullptr;
}

// Inverts PanIndex, where k / 128 is |right| / (|front| + |right|), so the tangent is k / (128 -
// k). Row 64 gives atan(1), 45 degrees right.
double RowAngle(int32_t k)
{
    constexpr double kPi = std::numbers::pi;
    if (k < 128) return std::atan(k / static_cast<double>(128 - k));
    if (k < 256) return std::atan((k - 128) / static_cast<double>(256 - k)) + kPi / 2;
    if (k < 384) return std::atan((k - 256) / static_cast<double>(384 - k)) - kPi;
    return std::atan((k - 384) / static_cast<double>(512 - k)) - kPi / 2;
}

// Writes only one or two gains, so the row must come in zeroed. Cosine and sine keep the squared
// gains summing to 1: in stereo, straight ahead gives about 0.707 each side.
void FillRow(float* row, const SpeakerLayout& layout, double theta)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kDegrees = kPi / 180.0;
    if (layout.count == 1) {
        row[layout.speakers[0]] = 1.0f;
        return;
    }
    for (int32_t i = 0; i + 1 < layout.count; ++i) {
        const double a = layout.angles[i] * kDegrees;
        const double b = layout.angles[i + 1] * kDegrees;
        if (a <= theta && theta < b) {
            const double x = (theta - a) * (kPi / 2) / (b - a);
            row[layout.speakers[i]] = static_cast<float>(std::cos(x));
            row[layout.speakers[i + 1]] = static_cast<float>(std::sin(x));
            return;
        }
    }
    // Across the back, from the last speaker round to the first.
    const double first = layout.angles[0] * kDegrees;
    const double last = layout.angles[layout.count - 1] * kDegrees;
    // Puts angles left of the first speaker on the last one's turn: in stereo, -135 becomes 225,
    // 135 past the right speaker, so x is 67.5 degrees.
    if (theta < first) theta += 2 * kPi;
    const double x = (theta - last) * (kPi / 2) / (first + 2 * kPi - last);
    row[layout.speakers[layout.count - 1]] = static_cast<float>(std::cos(x));
    row[layout.speakers[0]] = static_cast<float>(std::sin(x));
}

}  // namespace

void Device_InitPanning(ALCdevice* device)
{
    const SpeakerLayout* layout = FindLayout(device->format);
    for (auto& row : device->panning)
        for (float& gain : row) gain = 0.0f;
    // An unknown format leaves every gain at 0.
    if (layout == nullptr) {
        device->channelCount = AL_FormatChannels(device->format);
        return;
    }
    device->channelCount = static_cast<uint32_t>(layout->channels);
    // The speaker list first; the formats with more channels then put the map
    // in output order.
    for (int32_t i = 0; i < layout->count; ++i) device->channelMap[i] = layout->speakers[i];
    for (int32_t k = 0; k < 512; ++k) FillRow(device->panning[k], *layout, RowAngle(k));
    device->SetChannelMap();
}

int32_t PanIndex(float front, float right)
{
    const float a = std::fabs(front);
    const float b = std::fabs(right);
    const float sum = a + b;
    // Rounds to the nearest row; a zero direction gets row 0.
    int32_t k = sum > 0.0f ? Real_TruncateToInt32(b * 128.0f / sum + 0.5f) : 0;
    // Mirrors to the back, then to the left: -0.5 for both gives 64, 192, then 320.
    if (front < 0.0f) k = 256 - k;
    if (right < 0.0f) k = 512 - k;
    // Barely left of ahead, k rounds to 0 and becomes 512, which wraps to row 0.
    return k & 511;
}
