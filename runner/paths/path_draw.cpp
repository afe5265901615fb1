// A path drawn as one line strip in the draw colour.
#include <cmath>

#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/paths/path.h"

// A length of 100 gives 25 vertices, or 26 when closed. A length of 10 gives 2.5, which rounds to
// 2, and one of 2 or less draws nothing.
int32_t CPath::DrawVertexCount() const
{
    const auto n = Real_TruncateToInt32(std::nearbyint(m_length * 0.25f));
    if (n <= 0) return 0;
    return m_closed ? n + 1 : n;
}

void CPath::Draw(float x, float y, bool absolute) const
{
    const int32_t count = DrawVertexCount();
    if (count == 0) return;
    float dx = x, dy = y;
    if (!absolute) {
        // A path starting at (30, 40) drawn at (100, 100) moves by (70, 60). With absolute set, x
        // and y themselves are the offset.
        dx = x - GetX(0.0f);
        dy = y - GetY(0.0f);
    }
    auto* vertices =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_LINE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, count));
    const uint32_t colour = g_DrawState.colour;
    for (int32_t k = 0; k < count; ++k) {
        float px, py, speed;
        // Four vertices sit at positions 0, 0.25, 0.5 and 0.75, evenly spaced by distance.
        GetPosition(static_cast<float>(k) / static_cast<float>(count), &px, &py, &speed);
        vertices[k] = VertexColour{px + dx, py + dy, g_GR_Depth, colour};
    }
}

void Path_Draw(const CPath* path, float x, float y, bool absolute)
{
    if (path != nullptr) path->Draw(x, y, absolute);
}
