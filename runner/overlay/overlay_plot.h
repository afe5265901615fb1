// Small line plots for the overlay's windows, drawn on the window's draw
// list: a framed area with fixed axis limits, lines over point histories
// (which may scroll: drawn from an offset round to it), a horizontal
// legend in the top-right corner and, when asked for, axis labels.
#pragma once

#include <cstdint>
#include <vector>

struct OverlayPlotStyle {
    uint32_t frameBg = 0xFF333333u;  // 0xAABBGGRR
    uint32_t plotBg = 0xFF333333u;
};

// Axis labels, each drawn only when given: the x label centred below the
// plot, the y label centred left of it, reading upwards.
struct OverlayPlotAxes {
    const char* x = nullptr;
    const char* y = nullptr;
};

// False when the plot is clipped away; then no Line or End call follows.
bool OverlayPlot_Begin(const char* id, float width, float height, double xMin, double xMax, double yMin, double yMax,
                       const OverlayPlotStyle& style, const OverlayPlotAxes& axes = {});
// count points of interleaved (x, y) pairs starting at offset and wrapping.
void OverlayPlot_Line(const char* label, const float* xy, int32_t count, int32_t offset, uint32_t colour);
// A line through a getter's points.
void OverlayPlot_LineGetter(const char* label, double (*getter)(void* data, int32_t index, double* x), void* data,
                            int32_t count, uint32_t colour);
void OverlayPlot_End();

// The qualitative colour map the plots cycle through for unnamed lines.
uint32_t OverlayPlot_Colour(int32_t index);
