// The dialog built-ins of the Interaction group.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// Each entry reads its arguments from args without checking argc, so the caller must pass as many
// as the entry reads. The modal ones come back only after the answer is in and the input state is
// cleared, while the Async ones put a request id in result as a real.
void F_ShowMessage(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowQuestion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowMessageAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowQuestionAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowError(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LoadInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A cancelled query leaves result untouched, so it must hold a valid value beforehand.
void F_GetInteger(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetIntegerAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Forwards to F_GetIntegerAsync, so result is a numeric id here too.
void F_GetStringAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetLoginAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
