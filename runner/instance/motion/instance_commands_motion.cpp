// The motion commands: moving to contact, moving out, bouncing, heading for
// a point and snapping to a grid.
#include <cmath>
#include <limits>

#include "runner/core/error/error.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"

namespace {

// Carries out movement commands on one instance. Each command first checks that self is an
// instance, then probes positions where it needs to and writes the result through the Instance_Set
// functions, so the derived motion fields and the collision index follow. Probes go through
// FreeAt, where the all flag picks the collision test that decides.
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr int32_t kDefaultSteps = 1000;
constexpr int32_t kBounceSearchSteps = 35;

// Rounds to the nearest integer, halves to even (the default rounding mode).
double RoundHalfEven(double value) { return std::nearbyint(value); }

// A maximum too large for the step counter (or not a number) takes no steps,
// as the processor's own conversion gives the most negative integer there.
int32_t StepCount(float maximum)
{
    // Zero or a negative maximum asks for the default, while a small positive one such as 0.4
    // rounds to 0 and gives no steps.
    if (maximum <= 0.0f) return kDefaultSteps;
    const double rounded = RoundHalfEven(maximum);
    if (!(rounded <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(rounded);
}

bool FreeAt(CInstance* self, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(self, x, y, -3) : Command_PlaceFree(self, x, y);
}

struct UnitStep {
    float dx;
    float dy;
    int32_t count;
};

UnitStep StepsAlong(float direction, float maximum)
{
    const double radians = direction * kDegreesToRadians;
    // The sine is negated because y grows downwards: direction 90 gives about (0, -1), one unit up
    // per step.
    return {static_cast<float>(std::cos(radians)), static_cast<float>(-std::sin(radians)), StepCount(maximum)};
}

// Whether self can stand at the position speed away in the direction (degrees).
bool FreeInDirection(CInstance* self, double degrees, bool all)
{
    const double radians = degrees * kDegreesToRadians;
    const auto x = static_cast<float>(self->i_x + std::cos(radians) * self->i_speed);
    const auto y = static_cast<float>(self->i_y - std::sin(radians) * self->i_speed);
    return FreeAt(self, x, y, all);
}

void SimpleBounce(CInstance* self, bool all)
{
    const float x = self->i_x;
    const float y = self->i_y;
    // All three probes run before a setter changes hspeed or vspeed, so they test the motion the
    // instance arrived with.
    const bool horizontal = FreeAt(self, x + self->i_hspeed, y, all);
    const bool vertical = FreeAt(self, x, y + self->i_vspeed, all);
    const bool diagonal = FreeAt(self, x + self->i_hspeed, y + self->i_vspeed, all);
    if (!horizontal) {
        Instance_SetHSpeed(self, -self->i_hspeed);
        if (!vertical) Instance_SetVSpeed(self, -self->i_vspeed);
    } else if (!vertical) {
        Instance_SetVSpeed(self, -self->i_vspeed);
    } else if (!diagonal) {
        // Each axis is free alone but not both together, as at an outer corner, so the motion is
        // fully reversed.
        Instance_SetHSpeed(self, -self->i_hspeed);
        Instance_SetVSpeed(self, -self->i_vspeed);
    }
}

void AdvancedBounce(CInstance* self, bool all, bool bounced)
{
    // The search goes in tens of degrees from the rounded direction. Moving at 300 onto a flat
    // floor, the first free directions could be 180 clockwise and 360 counter-clockwise, giving
    // 180 + 360 + 180 - 300 = 420, stored as 60: the mirrored direction.
    const double start = RoundHalfEven(self->i_direction / 10.0) * 10.0;
    double clockwise = start;
    for (int32_t i = 0; i < kBounceSearchSteps; ++i) {
        clockwise -= 10.0;
        if (FreeInDirection(self, clockwise, all)) break;
        bounced = true;
    }
    double counterClockwise = start;
    bool foundFree = false;
    for (int32_t i = 0; i < kBounceSearchSteps && !foundFree; ++i) {
        counterClockwise += 10.0;
        foundFree = FreeInDirection(self, counterClockwise, all);
        if (!foundFree) bounced = true;
    }
    if (foundFree && !bounced) return;
    // Halfway between the two free directions, turned round.
    Instance_SetDirection(self, static_cast<float>(clockwise + counterClockwise + 180.0 - start));
}

}  // namespace

void Command_MoveContact(CInstance* self, float direction, float maximum, bool all)
{
    if (!Command_RequireInstanceSelf(self)) return;
    const UnitStep step = StepsAlong(direction, maximum);
    if (!FreeAt(self, self->i_x, self->i_y, all)) return;
    for (int32_t i = 0; i < step.count; ++i) {
        const float x = self->i_x + step.dx;
        const float y = self->i_y + step.dy;
        // Tested before the move, so the instance stops at the last free position.
        if (!FreeAt(self, x, y, all)) return;
        Instance_SetPosition(self, x, y);
    }
}

void Command_MoveOutside(CInstance* self, float direction, float maximum, bool all)
{
    if (!Command_RequireInstanceSelf(self)) return;
    const UnitStep step = StepsAlong(direction, maximum);
    if (FreeAt(self, self->i_x, self->i_y, all)) return;
    for (int32_t i = 0; i < step.count; ++i) {
        // Moves first and tests afterwards; if no free position turns up within the count, the
        // instance stays where the last step left it.
        Instance_SetPosition(self, self->i_x + step.dx, self->i_y + step.dy);
        if (FreeAt(self, self->i_x, self->i_y, all)) return;
    }
}

void Command_Bounce(CInstance* self, bool advanced, bool all)
{
    if (!Command_RequireInstanceSelf(self)) return;
    bool bounced = false;
    if (!FreeAt(self, self->i_x, self->i_y, all)) {
        // The bounce then probes from the previous position, and the flag makes the advanced form
        // turn even when both neighbouring directions are free.
        Instance_SetPosition(self, self->i_xprevious, self->i_yprevious);
        bounced = true;
    }
    if (advanced)
        AdvancedBounce(self, all, bounced);
    else
        SimpleBounce(self, all);
}

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed)
{
    if (!Command_RequireInstanceSelf(self)) return;
    // The offset serves to set the direction, and the speed must come last because it rescales the
    // offset: (3, 4) gives speed 5, and a speed of 10 then makes it (6, 8).
    Instance_SetHSpeed(self, x - self->i_x);
    Instance_SetVSpeed(self, y - self->i_y);
    Instance_SetSpeed(self, speed);
}

void Command_MoveSnap(CInstance* self, float horizontal, float vertical)
{
    if (!Command_RequireInstanceSelf(self)) return;
    float x = self->i_x;
    float y = self->i_y;
    // A cell size of 0 or less leaves its axis alone. With cells of 16, x 40 is 2.5 cells, rounds
    // to 2 and lands on 32, while 41 lands on 48.
    if (horizontal > 0.0f) x = static_cast<float>(RoundHalfEven(static_cast<double>(x) / horizontal) * horizontal);
    if (vertical > 0.0f) y = static_cast<float>(RoundHalfEven(static_cast<double>(y) / vertical) * vertical);
    Instance_SetPosition(self, x, y);
}
