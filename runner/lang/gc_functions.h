// The collector's built-ins of the miscellaneous group: gc_collect,
// gc_enable, gc_is_enabled, gc_get_stats, gc_target_frame_time and
// gc_get_target_frame_time.
#pragma once

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_GCCollect(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GCEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GCIsEnabled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GCGetStats(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GCTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GCGetTargetFrameTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
