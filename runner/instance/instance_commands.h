// The instance commands: the cores behind the built-ins that create, change,
// destroy, count and find instances. The sequences subsystem creates and
// destroys instances through the same cores. Room changes and the end of the
// game: runner/room/room_commands.h.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;

// Instances marked destroyed and not yet removed from the room; the list
// update after every phase removes them.
extern int32_t g_DestroyedInstanceCount;

// A new instance of the object at the depth in the current room, after its
// PreCreate event, the initial values (when given) and its Create event; null
// when there is no room or the object does not exist. The instance comes
// back even when its events destroyed it.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       OVObjectBase* sequenceInstance, OVObjectBase* initialValues);
// The same on a layer of the current room, found by id or by name (without
// regard to case), at the layer's depth. A missing id writes "Specified
// layer does not exist" to the debug output, a missing name raises an error;
// both give null.
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       OVObjectBase* sequenceInstance, OVObjectBase* initialValues);
CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, float x, float y, const char* layerName,
                                           OVObjectBase* sequenceInstance, OVObjectBase* initialValues);
// Copies the struct's variables into the instance; methods of the struct
// bound to it are bound to the instance, in the struct and in the copy.
void Instance_ApplyStruct(CInstance* instance, OVObjectBase* initialValues);

// Turns the instance into an instance of the object; with runEvents its
// Destroy and Clean Up events run first (unless it is already being
// destroyed) and its PreCreate and Create events after.
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool runEvents);
// Command_ChangeInstance for every instance whose shape holds the point.
void Command_PositionChange(float x, float y, int32_t objectIndex, bool runEvents);

// Destroy and Clean Up events, then the destroyed mark; once per instance.
void Instance_DestroyWithEvents(CInstance* instance);
// Instance_DestroyWithEvents for every instance whose shape holds the point.
void Command_PositionDestroy(float x, float y);
// Destroys every live instance of the target (as a with-loop names it, self
// and other included): with its Destroy and Clean Up events, or only Clean
// Up. Unless forced, a managed instance is only marked destruction pending
// while a rollback session runs, and counted once in g_PendingDestroyCount.
void Instance_Destroy(CInstance* self, CInstance* other, int32_t target, bool runDestroyEvent, bool forced);
// Managed instances marked destruction pending and not yet removed.
extern int32_t g_PendingDestroyCount;

// Live instances of the target: -3 all, an object with its descendants, or an id.
uint32_t Command_InstanceNumber(int32_t target);
// The live instance of the target nearest to, or furthest from, the point;
// on equal distances the first met. An id as target finds nothing.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
