/*
 * Works out, in whole framebuffer pixels, what a frame's later draw lists hide of the earlier
 * ones. OverlayCover_Find gives each list two rectangles: a cover rounded inwards and touched
 * bounds rounded outwards, so that a doubtful pixel counts as visible. A caller passes both to
 * OverlayCover_Above to gather the covers lying over one list, then tests commands or single
 * triangles against that array. Lists count as drawn in index order, later over earlier. Nothing
 * is kept between calls, but OverlayCover_Find reads the font atlas of the current ImGui context.
 */
#include "runner/overlay/overlay_cover.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace {

// The bounds are inclusive, so all zeros would still be one pixel; -1 on the far sides makes it
// empty.
constexpr OverlayPixels kNoPixels = {0, 0, -1, -1};

bool Empty(const OverlayPixels& p) { return p.x1 > p.x2 || p.y1 > p.y2; }

OverlayPixels Intersect(const OverlayPixels& a, const OverlayPixels& b)
{
    // Rectangles that do not meet give crossed bounds, which Empty recognises: columns 0..9 and
    // 20..29 give 20..9.
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

OverlayPixels Union(const OverlayPixels& a, const OverlayPixels& b)
{
    // An empty rectangle still has coordinates, and taking them into the bounds would stretch the
    // result towards them.
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Compares coordinates only, so the answer means nothing for an empty rectangle; callers rule
// those out first.
bool Contains(const OverlayPixels& outer, const OverlayPixels& inner)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// A pixel is drawn when its centre lies inside a triangle. The device's
// pixel mapping moves vertices by a small fraction of a pixel, so both
// sides of each test keep a margin: the pixels whose centres lie near or
// inside [a, b] at all ...
constexpr float kMargin = 1.0f / 64.0f;
// Pixel n has its centre at n + 0.5. An edge at 10.0 gives 10; one at 10.51 gives 10 as well,
// because that centre misses by less than the margin.
int32_t FirstTouched(float a) { return static_cast<int32_t>(std::ceil(a - kMargin - 0.5f)); }
int32_t LastTouched(float b) { return static_cast<int32_t>(std::floor(b + kMargin - 0.5f)); }
// ... and those whose centres lie well inside, which a rectangle over
// [a, b] surely covers.
int32_t FirstCovered(float a) { return static_cast<int32_t>(std::floor(a + kMargin - 0.5f)) + 1; }
// Here the margin works the other way: for a right edge at 10.5 this gives 9 while LastTouched
// gives 10, so the doubtful pixel is touched but not covered.
int32_t LastCovered(float b) { return static_cast<int32_t>(std::ceil(b - kMargin - 0.5f)) - 1; }

// The pixels a command may draw: its vertices' bounds inside its scissor.
OverlayPixels Touched(const ImDrawList& list, const ImDrawCmd& command, ImVec2 origin, ImVec2 scale)
{
    const OverlayPixels scissor = OverlayCover_Scissor(command, origin, scale);
    // Without indices the bounds below would stay infinite, and converting infinity to an integer
    // is undefined.
    if (Empty(scissor) || command.ElemCount == 0) return kNoPixels;
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    // Indices count from the command's own vertex offset, not from the start of the list.
    const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
    float x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (uint32_t i = 0; i < command.ElemCount; ++i) {
        const ImVec2 p = vertices[indices[i]].pos;
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    const OverlayPixels bounds = {FirstTouched(x1 * scale.x), FirstTouched(y1 * scale.y), LastTouched(x2 * scale.x),
                                  LastTouched(y2 * scale.y)};
    return Intersect(bounds, scissor);
}

// Six indices drawing an axis-aligned rectangle (the library's corners
// a b c, a c d from the top-left clockwise) of one opaque colour and the
// font atlas's white texel: what it covers, or nothing.
OverlayPixels OpaqueRect(const ImDrawVert* vertices, const ImDrawIdx* indices, ImVec2 white, ImVec2 scale)
{
    const ImDrawIdx base = indices[0];
    // With base 8 the indices must read 8 9 10 8 10 11. The casts keep the sums in the index type,
    // as the additions are done in int.
    const ImDrawIdx expected[6] = {base, static_cast<ImDrawIdx>(base + 1), static_cast<ImDrawIdx>(base + 2),
                                   base, static_cast<ImDrawIdx>(base + 2), static_cast<ImDrawIdx>(base + 3)};
    for (int32_t i = 0; i < 6; ++i)
        if (indices[i] != expected[i]) return kNoPixels;
    const ImDrawVert* v = vertices + base;
    // Only the alpha is compared, since the hue does not matter for hiding. The texel must match
    // exactly: other parts of the atlas hold glyphs, which can be transparent.
    for (int32_t i = 0; i < 4; ++i)
        if ((v[i].col >> IM_COL32_A_SHIFT & 0xFFu) != 0xFFu || v[i].uv.x != white.x || v[i].uv.y != white.y)
            return kNoPixels;
    const ImVec2 a = v[0].pos;
    const ImVec2 c = v[2].pos;
    // Corners 0 and 2 are opposite; the other two must share their coordinates exactly, or the
    // shape is slanted and fills less than its bounds.
    if (v[1].pos.x != c.x || v[1].pos.y != a.y || v[3].pos.x != a.x || v[3].pos.y != c.y) return kNoPixels;
    // Written as a negation so that a NaN coordinate is turned down too.
    if (!(a.x < c.x && a.y < c.y)) return kNoPixels;
    return {FirstCovered(a.x * scale.x), FirstCovered(a.y * scale.y), LastCovered(c.x * scale.x),
            LastCovered(c.y * scale.y)};
}

// Two covered rectangles make one when one holds the other or they share
// a whole side and touch or overlap across it.
bool Merge(OverlayPixels* cover, const OverlayPixels& next)
{
    if (Contains(*cover, next)) return true;
    if (Contains(next, *cover)) {
        *cover = next;
        return true;
    }
    const bool sameColumns = next.x1 == cover->x1 && next.x2 == cover->x2;
    const bool sameRows = next.y1 == cover->y1 && next.y2 == cover->y2;
    // The 1 is there because bounds are inclusive: rows 0..19 and 20..99 touch and become 0..99,
    // while 21..99 would leave row 20 open.
    if (sameColumns && next.y1 <= cover->y2 + 1 && next.y2 >= cover->y1 - 1) {
        *cover = Union(*cover, next);
        return true;
    }
    if (sameRows && next.x1 <= cover->x2 + 1 && next.x2 >= cover->x1 - 1) {
        *cover = Union(*cover, next);
        return true;
    }
    // The cover is left as it was, so the caller can still use it.
    return false;
}

// What a list surely covers: its leading opaque rectangles (a window's
// background and title bar), as long as they make one rectangle.
OverlayPixels Cover(const ImDrawList& list, ImTextureID font, ImVec2 white, ImVec2 origin, ImVec2 scale)
{
    OverlayPixels cover = kNoPixels;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        // Stopping early is harmless: the rectangles found so far stay covered whatever the list
        // draws over them.
        if (command.UserCallback != nullptr || command.GetTexID() != font) return cover;
        const OverlayPixels scissor = OverlayCover_Scissor(command, origin, scale);
        const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
        const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
        for (uint32_t i = 0; i + 6 <= command.ElemCount; i += 6) {
            // The scissor cuts the rectangle before it is merged, so pixels clipped away never
            // count as covered.
            const OverlayPixels rect = Intersect(OpaqueRect(vertices, indices + i, white, scale), scissor);
            if (Empty(rect)) return cover;
            if (Empty(cover))
                cover = rect;
            else if (!Merge(&cover, rect))
                return cover;
        }
        if (command.ElemCount % 6 != 0) return cover;
    }
    return cover;
}

}  // namespace

OverlayPixels OverlayCover_Scissor(const ImDrawCmd& command, ImVec2 origin, ImVec2 scale)
{
    const float x1 = (command.ClipRect.x - origin.x) * scale.x;
    const float y1 = (command.ClipRect.y - origin.y) * scale.y;
    const float x2 = (command.ClipRect.z - origin.x) * scale.x;
    const float y2 = (command.ClipRect.w - origin.y) * scale.y;
    if (!(x1 < x2 && y1 < y2)) return kNoPixels;
    const auto left = static_cast<int32_t>(x1);
    const auto top = static_cast<int32_t>(y1);
    // The size is truncated by itself, not as the difference of truncated edges: 10.6 to 20.5
    // gives left 10 and width 9, so 10..18. A clip narrower than one pixel comes out empty.
    return {left, top, left + static_cast<int32_t>(x2 - x1) - 1, top + static_cast<int32_t>(y2 - y1) - 1};
}

OverlayPixels OverlayCover_Touched(const ImDrawList& list, const ImDrawCmd& command, ImVec2 origin, ImVec2 scale)
{
    if (command.UserCallback != nullptr) return kNoPixels;
    return Touched(list, command, origin, scale);
}

void OverlayCover_Find(const ImDrawData* data, OverlayPixels* covers, OverlayPixels* touched)
{
    const ImGuiIO& io = ImGui::GetIO();
    const ImTextureID font = io.Fonts->TexID;
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    const ImVec2 origin = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    // Both arrays are indexed like CmdLists, the order OverlayCover_Above relies on.
    for (int32_t n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList& list = *data->CmdLists[n];
        covers[n] = Cover(list, font, white, origin, scale);
        touched[n] = kNoPixels;
        for (const ImDrawCmd& command : list.CmdBuffer)
            touched[n] = Union(touched[n], OverlayCover_Touched(list, command, origin, scale));
    }
}

// The array must have space for at least one entry, because a cover holding everything is written
// to above[0] without regard to room. A result of -1 is no count and replaces what was gathered
// before.
int32_t OverlayCover_Above(const OverlayPixels* covers, int32_t count, int32_t list, const OverlayPixels& touched,
                           OverlayPixels* above, int32_t room)
{
    int32_t found = 0;
    for (int32_t n = list + 1; n < count; ++n) {
        const OverlayPixels& cover = covers[n];
        if (Empty(cover) || Empty(Intersect(cover, touched))) continue;
        if (Contains(cover, touched)) {
            above[0] = cover;
            return -1;
        }
        // A cover that finds no room is dropped, which only means more gets drawn. The search goes
        // on, as a later one may still hold everything.
        if (found < room) above[found++] = cover;
    }
    return found;
}

OverlayCoverage OverlayCover_Test(const OverlayPixels& pixels, const OverlayPixels* above, int32_t count)
{
    // Pixels that do not exist need no drawing, so an empty rectangle counts as hidden.
    if (Empty(pixels)) return OverlayCoverage::Hidden;
    OverlayCoverage result = OverlayCoverage::Clear;
    for (int32_t i = 0; i < count; ++i) {
        if (Contains(above[i], pixels)) return OverlayCoverage::Hidden;
        // No early return, since a later cover may hold the pixels whole. Covers are not added up:
        // 0..9 and 10..19 over columns 0..19 give Partly.
        if (!Empty(Intersect(above[i], pixels))) result = OverlayCoverage::Partly;
    }
    return result;
}

bool OverlayCover_TriangleHidden(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c,
                                 const OverlayPixels& scissor, ImVec2 scale, const OverlayPixels* above, int32_t count)
{
    const float x1 = std::min({a.pos.x, b.pos.x, c.pos.x}) * scale.x;
    const float x2 = std::max({a.pos.x, b.pos.x, c.pos.x}) * scale.x;
    const float y1 = std::min({a.pos.y, b.pos.y, c.pos.y}) * scale.y;
    const float y2 = std::max({a.pos.y, b.pos.y, c.pos.y}) * scale.y;
    // The triangle is judged by its bounding box, so a slanted one may be kept although it is
    // hidden. One that reaches no pixel centre, such as x from 10.6 to 11.3 at scale 1, gives
    // 11..10 and counts as hidden.
    const OverlayPixels pixels =
        Intersect({FirstTouched(x1), FirstTouched(y1), LastTouched(x2), LastTouched(y2)}, scissor);
    return OverlayCover_Test(pixels, above, count) == OverlayCoverage::Hidden;
}
