// The sync-group view of the debug overlay: text and boxes drawn straight
// into the frame in window pixels, below the overlay's windows.
#include "runner/audio/ogg_audio.h"
#include "runner/core/command_line.h"
#include "runner/gfx/debug2d/debug_2d.h"

namespace {

// 0xAABBGGRR.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFF00FFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

constexpr float kLeft = 10.0f;
constexpr float kTop = 100.0f;
constexpr float kBoxWidth = 100.0f;
// The width plus a gap of 5, so the boxes start at 10, 115, 220 and so on.
constexpr float kBoxPitch = 105.0f;

// A channel's line takes the colour of the group's state; a silent channel
// of a playing group is green.
uint32_t ChannelColour(uint32_t state, bool silent)
{
    // Silence matters in state 1 alone; states outside 1 to 3 are yellow.
    switch (state) {
    case 1: return silent ? kGreen : kRed;
    case 2: return kBlue;
    case 3: return kMagenta;
    default: return kYellow;
    }
}

}  // namespace

// Draws from the top down: a summary line, a row of boxes with a position marker, then one text
// line for each channel of the group being debugged.
void Audio_DrawSyncGroupDebug()
{
    if (g_RunnerOptions.audioDisabled) return;
    const auto h = static_cast<float>(DEBUG_TEXT_LINE_HEIGHT);
    SyncGroupDebugInfo info;
    // A non-zero return means there is no group to detail, so just the group count is shown.
    if (Audio_SyncGroupDebugInfo(info) != 0) {
        DebugOverlay_DrawOutlinedText(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d", info.groups);
        return;
    }
    DebugOverlay_DrawOutlinedText(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                                  info.groups, info.debugIndex, info.channelCount, info.restarts);
    // Rows are spaced in text lines: if a line were 16 pixels high, the boxes would sit at 132 and
    // the channel lines would start at 164.
    const float boxes = kTop + 2.0f * h;
    const int32_t channels = Audio_SyncGroupDebugChannels();
    for (int32_t i = 0; i < channels; ++i)
        DebugOverlay_DrawFilledRect(kLeft + kBoxPitch * static_cast<float>(i), boxes, kBoxWidth, h, kWhite);
    // A one-pixel marker across the first box: a fraction of 0.5 puts it at 10 + 50 = 60. It is
    // drawn after the boxes so that they do not cover it.
    DebugOverlay_DrawFilledRect(kLeft + info.fraction * kBoxWidth, boxes, 1.0f, h, kRed);
    DebugOverlay_DrawOutlinedText(kLeft, boxes, kBlack, kWhite, "%d buffers queued", info.queued);
    float y = kTop + 4.0f * h;
    for (const SyncGroupDebugChannel& channel : info.channels) {
        // The number in brackets belongs to the group and repeats on each line, for comparison
        // with the channel's own sync length.
        DebugOverlay_DrawOutlinedText(kLeft, y, kBlack, ChannelColour(info.state, channel.silent),
                                      "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)",
                                      channel.index, channel.name.c_str(), static_cast<long long>(channel.length),
                                      channel.channels, channel.rate, static_cast<long long>(channel.syncLength),
                                      static_cast<long long>(info.handed));
        y += h;
    }
}
