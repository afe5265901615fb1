// View shapes and the tests of the Outside View and Boundary View events.
#include "runner/instance/step_phases_views.h"

#include <algorithm>

#include "runner/core/value/conversions.h"

namespace {

// Paired by index and listed walking round the clip square, so that neighbouring entries share an
// edge; the sign ViewShape_Side gives to points inside depends on this order.
constexpr float kCornerClipX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
constexpr float kCornerClipY[4] = {1.0f, 1.0f, -1.0f, -1.0f};

// Strict comparisons: a box that only touches the rectangle is not outside it.
bool OutsideRectangle(const ViewShape& view, const float box[4])
{
    return box[2] < static_cast<float>(view.minX) || box[0] > static_cast<float>(view.maxX) ||
           box[3] < static_cast<float>(view.minY) || box[1] > static_cast<float>(view.maxY);
}

// The box's corners, clockwise from the top left.
void BoxCorners(const float box[4], float xs[4], float ys[4])
{
    xs[0] = box[0], ys[0] = box[1];
    xs[1] = box[2], ys[1] = box[1];
    xs[2] = box[2], ys[2] = box[3];
    xs[3] = box[0], ys[3] = box[3];
}

// Some edge has the whole box on its outer side (or on the edge).
bool BoxBeyondAnEdge(const ViewShape& view, const float box[4])
{
    float xs[4];
    float ys[4];
    BoxCorners(box, xs, ys);
    for (int32_t edge = 0; edge < 4; ++edge) {
        bool allBeyond = true;
        // One corner on the inner side clears this edge, so the loop stops there.
        for (int32_t corner = 0; corner < 4 && allBeyond; ++corner)
            allBeyond = ViewShape_Side(view, edge, xs[corner], ys[corner]) >= 0.0f;
        if (allBeyond) return true;
    }
    return false;
}

// A corner on an edge still counts as within. Testing the corners is enough, since a box whose
// corners all lie on one side of a line lies there whole.
bool BoxWithinEdges(const ViewShape& view, const float box[4])
{
    float xs[4];
    float ys[4];
    BoxCorners(box, xs, ys);
    for (int32_t edge = 0; edge < 4; ++edge)
        for (int32_t corner = 0; corner < 4; ++corner)
            if (ViewShape_Side(view, edge, xs[corner], ys[corner]) > 0.0f) return false;
    return true;
}

}  // namespace

ViewShape ViewShape_FromInverseMatrix(const float m[16])
{
    ViewShape view;
    for (int32_t corner = 0; corner < 4; ++corner) {
        const float cx = kCornerClipX[corner];
        const float cy = kCornerClipY[corner];
        // Takes the clip point as (cx, cy, 0, 1) without dividing by w. With m[0] = 160, m[5] =
        // 90, m[12] = 160, m[13] = 90 and the other terms 0, corner 0 is (0, 180) and corner 2 is
        // (320, 0).
        view.cornerX[corner] = cx * m[0] + cy * m[4] + m[12];
        view.cornerY[corner] = cx * m[1] + cy * m[5] + m[13];
    }
    for (int32_t edge = 0; edge < 4; ++edge) {
        const int32_t to = (edge + 1) % 4;
        view.edgeX[edge] = view.cornerX[to] - view.cornerX[edge];
        view.edgeY[edge] = view.cornerY[to] - view.cornerY[edge];
    }
    const auto [minX, maxX] = std::minmax_element(view.cornerX, view.cornerX + 4);
    const auto [minY, maxY] = std::minmax_element(view.cornerY, view.cornerY + 4);
    // A camera whose matrix cannot be inverted gives corners no int holds.
    view.minX = Real_TruncateToInt32(*minX);
    view.maxX = Real_TruncateToInt32(*maxX);
    view.minY = Real_TruncateToInt32(*minY);
    view.maxY = Real_TruncateToInt32(*maxY);
    view.shaped = true;
    return view;
}

float ViewShape_Side(const ViewShape& view, int32_t edge, float x, float y)
{
    // Cross product of the edge with the vector from its first corner to the point; 0 means on the
    // edge's line. For an edge from (0, 180) to (320, 180), the point (10, 20) gives (20 - 180) *
    // 320 = -51200, the inner side.
    return (y - view.cornerY[edge]) * view.edgeX[edge] - (x - view.cornerX[edge]) * view.edgeY[edge];
}

bool ViewShape_PointOutside(const ViewShape& view, float x, float y)
{
    // The truncated bounds decide first: with a rightmost corner at 10.7, maxX is 10 and a point
    // at x = 10.5 is already outside.
    if (x < static_cast<float>(view.minX) || x > static_cast<float>(view.maxX) || y < static_cast<float>(view.minY) ||
        y > static_cast<float>(view.maxY))
        return true;
    if (!view.shaped) return false;
    for (int32_t edge = 0; edge < 4; ++edge)
        if (ViewShape_Side(view, edge, x, y) > 0.0f) return true;
    return false;
}

bool ViewShape_BoxOutside(const ViewShape& view, const float box[4])
{
    // For a turned view the rectangle is larger than the view, so a box may overlap the rectangle
    // and still lie wholly beyond a slanted edge.
    return OutsideRectangle(view, box) || (view.shaped && BoxBeyondAnEdge(view, box));
}

bool ViewShape_BoxOnBoundary(const ViewShape& view, const float box[4])
{
    if (OutsideRectangle(view, box)) return false;
    if (!view.shaped) {
        const bool strictlyInside = box[2] < static_cast<float>(view.maxX) && box[0] > static_cast<float>(view.minX) &&
                                    box[3] < static_cast<float>(view.maxY) && box[1] > static_cast<float>(view.minY);
        // For the empty rectangle, a box such as (-5, -5, 5, 5) around (0, 0) counts as on the
        // boundary.
        return !strictlyInside;
    }
    // Touching an edge from either side is not enough, but a box that covers the whole view does
    // count.
    return !BoxBeyondAnEdge(view, box) && !BoxWithinEdges(view, box);
}
