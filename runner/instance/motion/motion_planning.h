// Planning an instance's way to a goal point round other instances: the
// linear planner goes straight and stops at the first obstacle; the
// potential-field planner steers round obstacles by trying directions ever
// further from the goal's, within a turn limit and with a look-ahead. The
// step forms move the instance; the path forms record the moves in a path
// and put the instance back.
#pragma once

#include <cstdint>

class CGrid;
class CInstance;
class CPath;

// The potential-field settings, one set for the whole run.
struct PotentialSettings {
    float maxrot = 30.0f;   // largest turn a step, and the turn on the spot
    float rotstep = 10.0f;  // angle between tried directions
    float ahead = 3.0f;     // look-ahead, in steps
    bool onspot = true;     // turn on the spot when no direction works
};
extern PotentialSettings g_PotentialSettings;

// Stores the settings, raising the three numbers to at least 1.
void MotionGrid_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot);
// Degrees anticlockwise (y pointing down) from one point toward another, in 0..360.
float MotionGrid_PointDirection(float x1, float y1, float x2, float y2);

// target: an object, an instance or -3 for all instances; with -3, checkall
// avoids every instance and otherwise only solid ones. Each answers whether
// the goal is reached (the step that reaches it answers true even when the
// goal itself is not free).
bool MotionGrid_LinearStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target,
                           bool checkall);
bool MotionGrid_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize,
                           int32_t target, bool checkall);
bool MotionGrid_PotentialStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target,
                              bool checkall);
bool MotionGrid_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize,
                              float factor, int32_t target, bool checkall);

// Blocks the grid cells the instance's bounding box covers: precisely (by
// its shape) when asked, or when it collides by its own sprite's rotated box.
void CGrid_AddInstance(CGrid* grid, CInstance* instance, bool precise);
// CGrid_AddInstance for every live, active instance of the target.
void MotionGrid_AddInstances(int32_t id, CInstance* self, CInstance* other, int32_t target, bool precise);
