// What the physics built-ins' files share: the messages, the current
// world, and the instance a physics argument names.
#pragma once

#include <cstdint>

#include "runner/script/argument_getters.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

namespace physics_builtins {

inline constexpr char kNoWorld[] = "The current room does not have a physics world representation";
inline constexpr char kNoRoom[] = "No room is available to create a physics world for";
inline constexpr char kNoObject[] = "The instance does not have an associated physics representation";
inline constexpr char kNoFixture[] = "The physics fixture does not exist";
inline constexpr char kNoBindWorld[] = "Cannot bind a fixture if no physics world exists for the current room";
inline constexpr char kNoInstance[] = "Unable to find instance: %d";
inline constexpr char kNoJoint[] = "A joint does not exist";
inline constexpr char kBadPolygon[] =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
inline constexpr char kNoBuffer[] = "Illegal Buffer Index";
inline constexpr char kNoObjectOfInstance[] = "An instance does not have an associated physics representation";

inline float Float(const RValue* args, int32_t index) { return Arg_GetFloat(args, index); }
inline int32_t Int(const RValue* args, int32_t index) { return Arg_GetInt32(args, index); }
inline bool Bool(const RValue* args, int32_t index) { return Arg_GetBool(args, index); }
inline uint32_t Flags(const RValue* args, int32_t index) { return Arg_GetUInt32(args, index); }

// The running room's world; null without a room or without a world.
CPhysicsWorld* CurrentWorld();
// The world, or null after raising "<name>() The current room ..." .
CPhysicsWorld* WorldOrReport(const char* name);
// The world, or null after raising the plain message.
CPhysicsWorld* WorldOrReportPlain();
// Self's physics object; null when self is no instance or has none.
CPhysicsObject* ObjectOf(CInstance* instance);
// -1 self, -2 other, below 100000 the object's first instance, else by id.
CInstance* FindInstance(int32_t value, CInstance* self, CInstance* other);

}  // namespace physics_builtins
