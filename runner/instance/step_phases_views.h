// The shape of a view for the Outside View and Boundary View events: the
// view's camera turned back into room coordinates as four corners, their
// bounding rectangle, and the four edges running round from corner to corner.
#pragma once

#include <cstdint>

struct ViewShape {
    // The corners' bounding rectangle, each value truncated toward zero.
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    // Without a camera a view is only the empty rectangle at (0, 0).
    bool shaped = false;
    float cornerX[4] = {};
    float cornerY[4] = {};
    float edgeX[4] = {};
    float edgeY[4] = {};
};

// The shape from the camera's inverse view-projection matrix (16 floats, row
// vectors): the corners are the images of (-1, 1), (1, 1), (1, -1), (-1, -1).
ViewShape ViewShape_FromInverseMatrix(const float matrix[16]);

// Which side of edge k the point lies on: the view's cameras put every point
// inside the view on the negative side of all four edges.
float ViewShape_Side(const ViewShape& view, int32_t edge, float x, float y);

// Outside View for an instance judged by its position.
bool ViewShape_PointOutside(const ViewShape& view, float x, float y);
// Outside View for an instance judged by its box (left, top, right, bottom).
bool ViewShape_BoxOutside(const ViewShape& view, const float box[4]);
// Boundary View: the box is neither wholly inside the view nor wholly outside.
bool ViewShape_BoxOnBoundary(const ViewShape& view, const float box[4]);
