// The path_* built-ins: the path table and the path records as game code
// sees them. An index out of range stops at the argument getter; an empty
// slot makes an editor do nothing and a getter give its default.
#include "runner/paths/path_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/paths/path.h"
#include "runner/script/argument_getters.h"

namespace {

// The range is the slot count at the time of the call. Deleted slots still pass, so the caller has
// to test whether a path is there.
int32_t PathArg(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_PATH, Path_Count());
}

// May give null even for an index in range, since the slot can be empty.
CPath* PathOf(const RValue* args, int32_t index = 0) { return Path_Get(PathArg(args, index)); }

// Indexes and flags go out as reals too, not as references or booleans.
void Real(RValue& result, double value) { RValue_AssignReal(&result, value); }

// A getter's answer: the value, or the default for an empty slot.
template <typename Read>
void Get(RValue& result, const RValue* args, double missing, Read read)
{
    // read runs only on an existing path, so the lambdas passed in need no null test.
    const CPath* path = PathOf(args);
    Real(result, path != nullptr ? static_cast<double>(read(*path)) : missing);
}

}  // namespace

// A reference to another type of asset, or a value that is neither a reference nor a number,
// leaves the index at -1, which Path_Exists answers with false.
void F_PathExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t index = -1;
    const RValue* value = &args[0];
    switch (RValue_Kind(value)) {
    case VALUE_REF:
        // The type is compared first, because the bare index of another asset could match an
        // existing path.
        if (RValue_RefType(value) == REFTYPE_PATH) index = value->v32;
        break;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: index = Arg_GetInt32(args, 0); break;
    default: break;
    }
    Real(result, Path_Exists(index) ? 1.0 : 0.0);
}

// No table size is passed here, unlike in PathArg: an index outside the table goes on to
// Path_GetName, which answers "<undefined>".
void F_PathGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto index = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_PATH));
    RValue_SetString(&result, Path_GetName(index));
}

// The default of -1 cannot be mistaken for a real length, which starts at 0.
void F_PathGetLength(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Get(result, args, -1.0, [](const CPath& p) { return p.GetLength(); });
}

void F_PathGetKind(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Get(result, args, -1.0, [](const CPath& p) { return p.GetKind(); });
}

// The default is 0 here, not -1, so an empty slot reads the same as an open path.
void F_PathGetClosed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Get(result, args, 0.0, [](const CPath& p) { return p.GetClosed() ? 1 : 0; });
}

// A path loaded from a file can answer with a value outside 0 to PATH_MAX_PRECISION, as Load does
// not clamp.
void F_PathGetPrecision(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Get(result, args, -1.0, [](const CPath& p) { return p.GetPrecision(); });
}

// Counts the control points, not the computed ones a smooth path is followed by.
void F_PathGetNumber(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Get(result, args, -1.0, [](const CPath& p) { return p.GetNumber(); });
}

// There are two defaults: an empty slot gives -1, while an n outside the points gives the default
// point's 0.
void F_PathGetPointX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    Real(result, path != nullptr ? path->GetPoint(n).x : -1.0);
}

void F_PathGetPointY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    Real(result, path != nullptr ? path->GetPoint(n).y : -1.0);
}

// An n outside the points gives 1, the speed of the default point; an empty slot gives -1.
void F_PathGetPointSpeed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    Real(result, path != nullptr ? path->GetPoint(n).speed : -1.0);
}

// The position is a share of the length, so 0.5 is halfway by distance, not by number of points.
void F_PathGetX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const float position = Arg_GetFloat(args, 1);
    Real(result, path != nullptr ? path->GetX(position) : -1.0);
}

void F_PathGetY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const float position = Arg_GetFloat(args, 1);
    Real(result, path != nullptr ? path->GetY(position) : -1.0);
}

// A path without points answers 100, an empty slot -1.
void F_PathGetSpeed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CPath* path = PathOf(args);
    const float position = Arg_GetFloat(args, 1);
    Real(result, path != nullptr ? path->GetSpeed(position) : -1.0);
}

// A kind of 2 is stored as 0, and F_PathGetKind then answers 0.
void F_PathSetKind(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const int32_t kind = Arg_GetInt32(args, 1);
    if (path != nullptr) path->SetKind(kind);
}

// Closing or opening a path can change its length, and with it the place each position between 0
// and 1 stands for.
void F_PathSetClosed(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const bool closed = Arg_GetBool(args, 1);
    if (path != nullptr) path->SetClosed(closed);
}

// 12 is stored as 8 and -3 as 0. On a straight path the value has no effect on the computed points
// until the kind becomes smooth.
void F_PathSetPrecision(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const int32_t precision = Arg_GetInt32(args, 1);
    if (path != nullptr) path->SetPrecision(precision);
}

void F_PathAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Real(result, Path_Add());
}

// Path_Duplicate is called only for a filled slot; an empty one shows an error and answers 0, not
// -1.
void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = PathArg(args, 0);
    if (!Path_Exists(index)) {
        Error_Show("Trying to duplicate non-existing path.");
        Real(result, 0.0);
        return;
    }
    Real(result, Path_Duplicate(index));
}

// Both indexes are in range by now. The target's slot is not tested here; a false from
// Path_Assign, as for an empty source slot, becomes the error.
void F_PathAssign(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t target = PathArg(args, 0);
    const int32_t source = PathArg(args, 1);
    if (!Path_Assign(target, source)) Error_Show("Error assigning a path.");
}

// Empty slots are reported here, while the point editors pass over them in silence. Both arguments
// may name the same path: 3 points then become 6.
void F_PathAppend(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args, 0);
    const CPath* other = PathOf(args, 1);
    if (path == nullptr) {
        Error_Show("Appending to non-existing path.");
        return;
    }
    if (other == nullptr) {
        Error_Show("Appending a non-existing path.");
        return;
    }
    path->Append(other);
}

// The result is set before the error is shown, and on both outcomes.
void F_PathDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const bool deleted = Path_Delete(PathArg(args, 0));
    Real(result, deleted ? 1.0 : 0.0);
    if (!deleted) Error_Show("Trying to delete non-existing path.");
}

// Each call rebuilds the whole computed list, so the cost of adding points one by one grows with
// the path.
void F_PathAddPoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), speed = Arg_GetFloat(args, 3);
    if (path != nullptr) path->AddPoint(x, y, speed);
}

// With 3 points, n may be 0 to 3, and 3 appends.
void F_PathInsertPoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    const float x = Arg_GetFloat(args, 2), y = Arg_GetFloat(args, 3), speed = Arg_GetFloat(args, 4);
    if (path != nullptr) path->InsertPoint(n, x, y, speed);
}

// With 3 points, n may be 0 to 2; the count itself is out of range here, unlike for an insertion.
void F_PathChangePoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    const float x = Arg_GetFloat(args, 2), y = Arg_GetFloat(args, 3), speed = Arg_GetFloat(args, 4);
    if (path != nullptr) path->ChangePoint(n, x, y, speed);
}

// Later points move down by one, so a run of deletions by index should go from the highest to the
// lowest.
void F_PathDeletePoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const int32_t n = Arg_GetInt32(args, 1);
    if (path != nullptr) path->DeletePoint(n);
}

// The path stays in the table with its kind, closed flag and precision; its positions then read
// (0, 0) with speed 100.
void F_PathClearPoints(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPath* path = PathOf(args)) path->Clear();
}

void F_PathReverse(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPath* path = PathOf(args)) path->Reverse();
}

void F_PathMirror(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPath* path = PathOf(args)) path->Mirror();
}

void F_PathFlip(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPath* path = PathOf(args)) path->Flip();
}

// The angle is read before the slot is tested, so its conversion happens for an empty slot too.
// The same holds for the arguments of F_PathRescale and F_PathShift.
void F_PathRotate(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const float angle = Arg_GetFloat(args, 1);
    if (path != nullptr) path->Rotate(angle);
}

void F_PathRescale(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const float sx = Arg_GetFloat(args, 1), sy = Arg_GetFloat(args, 2);
    if (path != nullptr) path->Rescale(sx, sy);
}

void F_PathShift(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = PathOf(args);
    const float dx = Arg_GetFloat(args, 1), dy = Arg_GetFloat(args, 2);
    if (path != nullptr) path->Shift(dx, dy);
}
