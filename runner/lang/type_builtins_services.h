// What the reference test asks of tables that later work builds; until then
// type_builtins_pending.cpp answers that no such thing exists.
#pragma once

#include <cstdint>

struct RValue;

// The name of the asset with that index in the table of that asset kind (the
// reference type code less 0x1000000), null when there is none: for the
// kinds whose tables are not built (sounds, paths, time lines, sequences,
// animation curves, particle systems).
const char* Asset_GetName(int32_t index, int32_t assetKind);


// Slot counts of the engine-object tables.
int32_t Debug_RefCount();
int32_t ParticleSystem_Count();
int32_t ParticleType_Count();
int32_t Buffer_Count();
int32_t VertexBuffer_Count();
int32_t VertexFormat_Count();

bool TimeSource_Exists(int32_t index);
