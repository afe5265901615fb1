// What of a frame's draw lists a later list hides. A window drawn over
// another with an opaque background of its own covers every pixel under
// it, so what the other draws there need not reach the device: with every
// window open at its first position, most of them lie stacked under the one
// on top, and on a software rasteriser each costs its fill. Only what is
// wholly covered is left out, so the frame's pixels stay the same.
#pragma once

#include <cstdint>

struct ImDrawData;
struct ImDrawList;
struct ImDrawCmd;
struct ImDrawVert;
struct ImVec2;

// Pixel columns x1..x2 and rows y1..y2, inclusive; empty when x1 > x2 or y1 > y2.
struct OverlayPixels {
    int32_t x1, y1, x2, y2;
};

enum class OverlayCoverage { Clear, Partly, Hidden };

// The scissor rectangle the renderer sets for a command (framebuffer
// pixels); empty when the command's clip rectangle is.
OverlayPixels OverlayCover_Scissor(const ImDrawCmd& command, ImVec2 origin, ImVec2 scale);
// The bounds of the pixels a command may draw; empty for a callback.
OverlayPixels OverlayCover_Touched(const ImDrawList& list, const ImDrawCmd& command, ImVec2 origin, ImVec2 scale);

// For each of data's lists: the pixels its leading opaque rectangles of
// flat colour surely cover (a window's background and title bar, when they
// make one rectangle), and the bounds of all it may draw. The arrays hold
// data->CmdListsCount entries each.
void OverlayCover_Find(const ImDrawData* data, OverlayPixels* covers, OverlayPixels* touched);

// The covers of the lists after `list` that meet its touched pixels, into
// above (at most room of them); -1 when one of them holds them all.
int32_t OverlayCover_Above(const OverlayPixels* covers, int32_t count, int32_t list, const OverlayPixels& touched,
                           OverlayPixels* above, int32_t room);
// Whether pixels lie in none of the covers, partly in them, or wholly in one.
OverlayCoverage OverlayCover_Test(const OverlayPixels& pixels, const OverlayPixels* above, int32_t count);
// Whether a triangle's pixels inside the scissor lie wholly in one cover.
bool OverlayCover_TriangleHidden(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c,
                                 const OverlayPixels& scissor, ImVec2 scale, const OverlayPixels* above, int32_t count);
