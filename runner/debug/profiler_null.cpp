// Stands in until the profiler is built: it never turns on, and every entry
// does nothing.
#include "runner/debug/profiler.h"

void Profiler_Start(const char* /*dumpFile*/, int32_t /*frames*/) {}
void Profiler_BeginFrame() {}
void Profiler_EndFrame() {}
void Profiler_FinalDump() {}
void Profiler_Free() {}
bool Profiler_IsOn() { return false; }
void Profiler_Push(int32_t /*kind*/, int32_t /*id*/) {}
void Profiler_Pop() {}
