// Replaced by W2.04's buffer table, W2.15's sound assets and a later wave's
// paths, time lines, sequences, animation curves, particle systems, vertex
// buffers and formats, time sources and debugger references: until then no
// reference to one of those is valid.
#include "runner/lang/type_builtins_services.h"

const char* Asset_GetName(int32_t /*index*/, int32_t /*assetKind*/) { return nullptr; }

int32_t Debug_RefCount() { return 0; }
int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }
int32_t Buffer_Count() { return 0; }
int32_t VertexBuffer_Count() { return 0; }
int32_t VertexFormat_Count() { return 0; }

bool TimeSource_Exists(int32_t /*index*/) { return false; }
