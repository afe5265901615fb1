// Stands in for the tables of subsystems that do not exist yet: no room,
// sound, path, font, data structure, buffer, surface, particle system or time
// source exists, so no reference to one is valid.
#include "runner/core/type_builtins_services.h"

const char* Asset_GetName(int32_t /*index*/, int32_t /*assetKind*/) { return nullptr; }

int32_t Debug_RefCount() { return 0; }
int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }
int32_t Buffer_Count() { return 0; }
int32_t VertexBuffer_Count() { return 0; }
int32_t VertexFormat_Count() { return 0; }
int32_t Surface_Count() { return 0; }

bool TimeSource_Exists(int32_t /*index*/) { return false; }
