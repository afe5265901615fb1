// The timeline built-ins of the resource group.
#pragma once

#include "runner/core/routines.h"

void F_TimelineAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives 1 after a deletion and 0 for an index out of range or an empty slot.
void F_TimelineDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives -1 when there is no time line and 0 when it has no moments.
void F_TimelineSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineMaxMoment(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the time line, the step, and a script index or method; an existing moment at that step is
// replaced.
void F_TimelineMomentAddScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineMomentClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
