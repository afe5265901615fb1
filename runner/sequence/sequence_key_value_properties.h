// The accessors of the keys' richer values: the curve that real, colour and
// audio-effect keys may follow, the colour of colour keys (an array
// [alpha, red, green, blue] of 0..1 over the word 0xAABBGGRR) and the message
// texts of message-event keys. Rows of the keyframe data classes.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

void TrackKey_GetCurve(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void TrackKey_SetCurve(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void TrackKey_GetColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void TrackKey_SetColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void TrackKey_GetEvents(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void TrackKey_SetEvents(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
