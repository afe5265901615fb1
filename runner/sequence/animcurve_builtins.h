// The animation-curve built-ins of the resource group.
#pragma once

#include "runner/core/routines.h"

class CAnimCurve;

// A curve object, or a curve number checked against the table (an invalid
// number is reported); null when the argument names no curve.
CAnimCurve* Arg_GetAnimCurve(const RValue* args, int32_t index);

void F_AnimcurveGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveGetChannel(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveGetChannelIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveChannelEvaluate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurveChannelNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnimcurvePointNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
