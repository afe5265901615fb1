// The path_* built-ins.
#pragma once

#include <cstdint>

// Forward declarations are enough, since the signature uses these types only through pointers and
// references.
class CInstance;
struct RValue;

using PathBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// All share the one function type, so a change of signature is made in PathBuiltin and in each
// definition.
PathBuiltin F_PathExists, F_PathGetName, F_PathGetLength, F_PathGetKind, F_PathGetClosed, F_PathGetPrecision,
    F_PathGetNumber, F_PathGetPointX, F_PathGetPointY, F_PathGetPointSpeed, F_PathGetX, F_PathGetY, F_PathGetSpeed,
    F_PathSetKind, F_PathSetClosed, F_PathSetPrecision, F_PathAdd, F_PathDuplicate, F_PathAssign, F_PathAppend,
    F_PathDelete, F_PathAddPoint, F_PathInsertPoint, F_PathChangePoint, F_PathDeletePoint, F_PathClearPoints,
    F_PathReverse, F_PathMirror, F_PathFlip, F_PathRotate, F_PathRescale, F_PathShift;
