// The time sources as the rest of the runner sees them: the three built-in
// roots, the registry of the sources game code made, and the per-step entry
// points. The tree itself is in time_source_tree.h.
#pragma once

#include <cstdint>

class CTimeSource;
struct TimeSourceSettings;
struct RValue;

// Whether a time source with that id is registered.
bool TimeSource_Exists(int32_t id);
// The registered source of that id, or null.
CTimeSource* TimeSource_Get(int32_t id);
// The time sources that game code made and that exist.
int32_t TimeSource_Count();
// The roots by the step's numbering: 0 the global source, 1 the call root
// (both count real time), 2 the game source (the frame time).
CTimeSource* TimeSource_GetBuiltInRoot(int32_t which);
// Adds time to a root, in microseconds.
void TimeSource_Accumulate(CTimeSource* root, int64_t microseconds);
// Hands the root's accumulated time to each of its direct children and clears it.
void TimeSource_TickChildren(CTimeSource* root);
void TimeSource_UpdateTree(CTimeSource* root);

// A registered source under the registered parent; its id, or -1 (with the
// message printed) when it could not be made.
int32_t TimeSource_Create(int32_t parentId, const TimeSourceSettings& settings);
// A delayed call under the call root, active at once; its id or -1.
int32_t TimeSource_CreateCall(double period, int32_t units, const RValue* callback, bool repeat);
// Destroys the source at once, or marks it when a callback in it runs.
void TimeSource_Destroy(CTimeSource* source, bool wholeTree);
// Destroys a delayed call found under the call root, printing why not.
void TimeSource_CancelCall(int32_t id);
// Prints "the id is not a time source" on the debug console.
void TimeSource_ReportMissing(int32_t id);
// Deletes every source and the roots; the next use makes them anew (ids
// then start at 3 again).
void TimeSource_Shutdown();
