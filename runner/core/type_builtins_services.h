// What the reference test asks of tables that other subsystems keep. Those
// that do not exist yet answer through stand-ins (type_builtins_pending.cpp):
// no such thing exists.
#pragma once

#include <cstdint>

struct RValue;

// The name of the asset with that index in the table of that asset kind (the
// reference type code less 0x1000000), null when there is none. Objects,
// sprites and scripts are asked directly; this answers for the other kinds.
const char* Asset_GetName(int32_t index, int32_t assetKind);


// Slot counts of the engine-object tables.
int32_t Debug_RefCount();
int32_t ParticleSystem_Count();
int32_t ParticleType_Count();
int32_t Buffer_Count();
int32_t VertexBuffer_Count();
int32_t VertexFormat_Count();
int32_t Surface_Count();

bool TimeSource_Exists(int32_t index);
