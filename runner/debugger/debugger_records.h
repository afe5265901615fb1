// The records the debugger link answers with: values, structs and their
// members, instances, variables, the instance list, the data-structure
// counts, pages and setters, the call stack and the break state. Counts
// written before their entries are patched once the entries are written.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class DebugWriter;
class OVObjectBase;
struct RValue;

// Variable ids below this are sent as ids, above it by name: 100000 plus the
// number of names the game information sent.
extern int32_t g_DebugVariableLimit;

// The marker of a missing instance, structure or buffer.
constexpr uint32_t kDebugMissing = 0xFFFFFFFFu;

// Entries of one data-structure page, and cells of a grid sent whole.
constexpr int32_t kDebugPageSize = 50;
constexpr int64_t kDebugGridWholeCells = 400;

enum DebugDsKind : uint32_t {
    DEBUG_DS_LIST = 0,
    DEBUG_DS_MAP = 1,
    DEBUG_DS_STACK = 2,
    DEBUG_DS_QUEUE = 3,
    DEBUG_DS_PRIORITY = 4,
    DEBUG_DS_GRID = 5,
};

void Debug_WriteValue(DebugWriter& out, const RValue* value);
// Members along the prototype chain, skipping the global object and method
// objects' maps; only the count (0) without the flag.
void Debug_WriteStruct(DebugWriter& out, OVObjectBase* object, bool withMembers);
void Debug_WriteObjectVariables(DebugWriter& out, OVObjectBase* object, bool withVariables);
void Debug_WriteInstanceVariables(DebugWriter& out, CInstance* instance, bool withVariables);
void Debug_WriteGlobals(DebugWriter& out, bool withGlobals);
void Debug_WriteInstance(DebugWriter& out, CInstance* instance);
// The instance record's physics fields from its body in room units: bullet,
// fixed rotation, angular velocity (degrees), linear velocity, speed per
// step, position, angle (degrees), active, centre of mass, dynamic,
// kinematic, inertia about the origin, mass, awake. Zeros in that shape
// without a body or a room world.
void Debug_WritePhysics(DebugWriter& out, const CInstance* instance);
// The same of a body in a world (null: the zeros).
void Debug_WritePhysicsBody(DebugWriter& out, const CPhysicsObject* body, const CPhysicsWorld* world);
void Debug_WriteInstanceList(DebugWriter& out, bool withInstances);
void Debug_WriteDsCounts(DebugWriter& out);
// Self or other in a frame: the instance id, or 0xFFFFFFFF and the struct's value.
void Debug_WriteSelf(DebugWriter& out, OVObjectBase* object);
void Debug_WriteCallStack(DebugWriter& out, bool withCalls);
// The draw-state record: kDebugDrawStateTag, the first kDebugRenderStateWords
// render states as held, then the draw colour (u32) and alpha (f32).
constexpr uint32_t kDebugDrawStateTag = 38;
constexpr int32_t kDebugRenderStateWords = 35;
void Debug_WriteDrawState(DebugWriter& out);
// The texture ids of the pages on the device (u32 count, then each), then the
// surfaces (u32 count, then each as s32 id and s32 texture id), lowest first.
void Debug_WriteTextureState(DebugWriter& out);
// Sub-command 18's entry: s32 texture id, s32 surface id (-1 for a texture),
// u32 width, u32 height, u32 byte count and the RGBA pixels; s32 -1 alone
// when the pixels cannot be read (no such surface or page, a page not on the
// device, or one not held at 4 bytes a pixel).
void Debug_WritePixels(DebugWriter& out, int32_t id, bool isTexture);
// Sub-command 11's record set: held, the running frame and everything else
// the flags ask for; not held, the globals, counts and instance list only.
void Debug_WriteBreakState(DebugWriter& out, int32_t flags, bool held);

// Total entries and the page size for a start; a negative start becomes 0.
void Debug_WritePageHeader(DebugWriter& out, int32_t total, int32_t* start, int32_t* count);
// One structure's page; 0xFFFFFFFF for a missing one.
void Debug_SendDsPages(DebugWriter& out, uint32_t kind, int32_t id, int32_t start);
// Replaces one element; false when the structure or the element is missing.
bool Debug_SetDsValue(uint32_t kind, int32_t id, int32_t index, int32_t y, const RValue* value);
