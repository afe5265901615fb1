// The profiler: started from the command line's dump options, bracketing
// each frame, timing the nodes the runner pushes and pops while it is on,
// and writing its dump at the end.
#pragma once

#include <cstdint>

void Profiler_Start(const char* dumpFile, int32_t frames);
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_FinalDump();
void Profiler_Free();
// Callers test this before pushing, so an idle profiler costs one call.
bool Profiler_IsOn();
// A timed node of a kind and id, closed by the matching Pop.
void Profiler_Push(int32_t kind, int32_t id);
void Profiler_Pop();
