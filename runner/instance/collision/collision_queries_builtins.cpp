// The collision query built-ins: each reads its shape and flags, then hands
// the target handle to the query dispatch.
#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_queries.h"
#include "runner/instance/collision/collision_queries_internal.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/script/argument_getters.h"

namespace {

// Each built-in gathers its shape, flags and error text into a CollisionBuiltinQuery, then passes
// that query and a pointer to the target argument to CollisionBuiltin_Single for the first hit or
// CollisionBuiltin_List for all of them. The small builders above the handlers hold the argument
// layouts that the single and list forms share. The tests for a trial position that need only a
// yes, a no or a bare payload go through FirstPayload instead. The query's handleIndex has to
// match the place of the target in args, because the dispatch counts back from the target pointer
// to find the first argument.
constexpr const char* kSharedHandleError =
    "Collision test being called with handle that isn't a tilemap, instance or object %d\n";
// Used when place_empty is called without a target, so that every instance is tested.
constexpr int32_t kEveryInstance = -3;
// This is a target as a script writes it, and is unrelated to the -1 that FirstPayload returns for
// a miss.
constexpr int32_t kMeetingSelf = -1;
constexpr int32_t kMeetingOther = -2;

// Arguments are x, y, target, precise, not-me; the list form adds the list id at 5 and the ordered
// flag at 6. The second corner is not set, since the dispatch reads only x1 and y1 for a point.
CollisionBuiltinQuery PointQuery(CInstance* self, RValue* args, const char* handleError)
{
    CollisionBuiltinQuery query{QueryShape::Point, self};
    query.x1 = Arg_GetFloat(args, 0);
    query.y1 = Arg_GetFloat(args, 1);
    query.precise = Arg_GetBool(args, 3);
    // Not-me holds only when self is a real instance, as there is nothing to leave out otherwise.
    // The argument is read first, so it is converted in either case.
    query.notMe = Arg_GetBool(args, 4) && Collision_SelfIsInstance(self);
    query.handleError = handleError;
    // Must agree with the &args[2] the callers pass: the dispatch takes handle - 2 to get back to
    // args, then reads argument 2 from there.
    query.handleIndex = 2;
    return query;
}

// collision_rectangle, collision_line: x1, y1, x2, y2, target, precise, not-me.
CollisionBuiltinQuery BoxQuery(QueryShape shape, CInstance* self, RValue* args, const char* handleError)
{
    CollisionBuiltinQuery query{shape, self};
    query.x1 = Arg_GetFloat(args, 0);
    query.y1 = Arg_GetFloat(args, 1);
    query.x2 = Arg_GetFloat(args, 2);
    query.y2 = Arg_GetFloat(args, 3);
    query.precise = Arg_GetBool(args, 5);
    query.notMe = Arg_GetBool(args, 6) && Collision_SelfIsInstance(self);
    query.handleError = handleError;
    // Matches the &args[4] passed by the rectangle and line handlers; the two corners take up
    // arguments 0 to 3.
    query.handleIndex = 4;
    return query;
}

// Arguments are x, y, target, for the Position and Place shapes. Neither a precise nor a not-me
// argument exists here, and the dispatch hands neither flag to the instance commands for these
// shapes.
CollisionBuiltinQuery TrialQuery(QueryShape shape, CInstance* self, RValue* args, const char* handleError)
{
    CollisionBuiltinQuery query{shape, self};
    query.x1 = Arg_GetFloat(args, 0);
    query.y1 = Arg_GetFloat(args, 1);
    query.precise = true;
    query.handleError = handleError;
    query.handleIndex = 2;
    return query;
}

// Takes finished values instead of args because its callers differ: the circle works its corners
// out from a radius, and the Collision_EllipseHandle functions have no argument array at all. That
// is also why handleIndex is a parameter.
CollisionBuiltinQuery EllipseQuery(CInstance* self, float x1, float y1, float x2, float y2, bool precise, bool notMe,
                                   int32_t handleIndex)
{
    CollisionBuiltinQuery query{QueryShape::Ellipse, self};
    query.x1 = x1;
    query.y1 = y1;
    query.x2 = x2;
    query.y2 = y2;
    query.precise = precise;
    query.notMe = notMe;
    query.handleError = kSharedHandleError;
    query.handleIndex = handleIndex;
    return query;
}

// The Place counterpart of TrialQuery for callers that want only a payload. It carries the shared
// error text, and handleIndex is 0 when the handle stands alone instead of inside args.
CollisionBuiltinQuery PlaceQuery(CInstance* self, float x, float y, int32_t handleIndex)
{
    CollisionBuiltinQuery query{QueryShape::Place, self};
    query.x1 = x;
    query.y1 = y;
    query.precise = true;
    query.handleError = kSharedHandleError;
    query.handleIndex = handleIndex;
    return query;
}

// The payload of the first reference the query met, or -1.
int64_t FirstPayload(const CollisionBuiltinQuery& query, const RValue* handle)
{
    RValue hit;
    // On a miss this leaves the real -4 in hit, so the kind test below tells a hit from a miss
    // without looking at the number.
    CollisionBuiltin_Single(query, handle, hit);
    const int64_t payload = RValue_Kind(&hit) == VALUE_REF ? hit.v64 : -1;
    // The payload is already copied out, so the value can be released before returning.
    RValue_Release(&hit);
    return payload;
}

// An optional flag: one the call did not pass reads as false.
bool OptionalBool(int32_t argc, RValue* args, int32_t index) { return index < argc && Arg_GetBool(args, index); }

// -1 and -2 in a real target stand for self and other, when there are such.
void ResolveSelfOrOther(RValue* target, CInstance* self, CInstance* other)
{
    // Only a real is rewritten; references, arrays and other kinds pass through as they are. With
    // a self whose id is 100005, a target of -1.0 becomes 100005.0 in the argument itself. Without
    // such a self, -1 stays and goes to the query as a plain number.
    if (RValue_Kind(target) != VALUE_REAL) return;
    if (target->real == kMeetingSelf && Collision_SelfIsInstance(self))
        target->real = self->i_id;
    else if (target->real == kMeetingOther && Collision_SelfIsInstance(other))
        target->real = other->i_id;
}

}  // namespace

void F_CollisionPoint(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CollisionBuiltin_Single(
        PointQuery(self, args,
                   "collision_point being called with handle that isn't a tilemap, instance or object %d\n"),
        &args[2], result);
}

void F_CollisionPointList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const CollisionBuiltinQuery query = PointQuery(
        self, args, "collision_point_list being called with handle that isn't a tilemap, instance or object %d\n");
    // Ordered hits are sorted by distance from the tested point itself.
    CollisionBuiltin_List(query, &args[2], Arg_GetInt32(args, 5), Arg_GetBool(args, 6), query.x1, query.y1, result);
}

void F_CollisionRectangle(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CollisionBuiltin_Single(
        BoxQuery(QueryShape::Rectangle, self, args,
                 "collision_rectangle being called with handle that isn't a tilemap, instance or object %d\n"),
        &args[4], result);
}

void F_CollisionRectangleList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const CollisionBuiltinQuery query =
        BoxQuery(QueryShape::Rectangle, self, args,
                 "collision_rectangle_list being called with handle that isn't a tilemap, instance or object %d\n");
    // Ordering is measured from the middle of the rectangle: corners at x 10 and 30 give (10 + 30)
    // * 0.5 = 20.
    CollisionBuiltin_List(query, &args[4], Arg_GetInt32(args, 7), Arg_GetBool(args, 8), (query.x1 + query.x2) * 0.5f,
                          (query.y1 + query.y2) * 0.5f, result);
}

void F_CollisionCircle(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float r = Arg_GetFloat(args, 2);
    const bool notMe = Arg_GetBool(args, 5) && Collision_SelfIsInstance(self);
    // The circle is tested as the ellipse inscribed in its bounding square: x 50 with r 10 spans
    // 40 to 60. The target is argument 3 here, because the radius takes only one place where a
    // second corner takes two.
    CollisionBuiltin_Single(EllipseQuery(self, x - r, y - r, x + r, y + r, Arg_GetBool(args, 4), notMe, 3), &args[3],
                            result);
}

void F_CollisionCircleList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float r = Arg_GetFloat(args, 2);
    const bool notMe = Arg_GetBool(args, 5) && Collision_SelfIsInstance(self);
    // The centre is at hand as x and y, so ordering uses it directly instead of averaging the
    // corners.
    CollisionBuiltin_List(EllipseQuery(self, x - r, y - r, x + r, y + r, Arg_GetBool(args, 4), notMe, 3), &args[3],
                          Arg_GetInt32(args, 6), Arg_GetBool(args, 7), x, y, result);
}

// Unlike the other queries, the ellipse passes not-me on even for a self that is no instance.
void F_CollisionEllipse(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CollisionBuiltin_Single(EllipseQuery(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                         Arg_GetFloat(args, 3), Arg_GetBool(args, 5), Arg_GetBool(args, 6), 4),
                            &args[4], result);
}

void F_CollisionEllipseList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The corners are read once into locals because they serve both the query and the centre that
    // ordering is measured from.
    const float x1 = Arg_GetFloat(args, 0);
    const float y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2);
    const float y2 = Arg_GetFloat(args, 3);
    CollisionBuiltin_List(EllipseQuery(self, x1, y1, x2, y2, Arg_GetBool(args, 5), Arg_GetBool(args, 6), 4), &args[4],
                          Arg_GetInt32(args, 7), Arg_GetBool(args, 8), (x1 + x2) * 0.5f, (y1 + y2) * 0.5f, result);
}

void F_CollisionLine(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CollisionBuiltin_Single(
        BoxQuery(QueryShape::Line, self, args,
                 "collision_line being called with handle that isn't a tilemap, instance or object %d\n"),
        &args[4], result);
}

void F_CollisionLineList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const CollisionBuiltinQuery query =
        BoxQuery(QueryShape::Line, self, args,
                 "collision_line_list being called with handle that isn't a tilemap, instance or object %d\n");
    // Ordering runs from the line's first end, not its middle, so the hits come out in order of
    // distance from where the line starts.
    CollisionBuiltin_List(query, &args[4], Arg_GetInt32(args, 7), Arg_GetBool(args, 8), query.x1, query.y1, result);
}

void F_InstancePosition(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Unlike collision_point, the Position shape does not hand self to the instance command.
    CollisionBuiltin_Single(
        TrialQuery(QueryShape::Position, self, args,
                   "instance_position being called with handle that isn't a tilemap, instance or object %d\n"),
        &args[2], result);
}

// Declared with four arguments; the ordered flag is a fifth that calls may leave out.
void F_InstancePositionList(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const CollisionBuiltinQuery query =
        TrialQuery(QueryShape::Position, self, args,
                   "instance_position_list being called with handle that isn't a tilemap, instance or object %d\n");
    // OptionalBool checks argc before touching args[4]: with four arguments 4 < 4 fails and the
    // flag is false, with five it is read.
    CollisionBuiltin_List(query, &args[2], Arg_GetInt32(args, 3), OptionalBool(argc, args, 4), query.x1, query.y1,
                          result);
}

void F_InstancePlace(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Goes through the payload instead of writing result directly, so the miss value has to be
    // turned from -1 back into -4 below.
    const int64_t hit = FirstPayload(PlaceQuery(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), 2), &args[2]);
    if (hit == -1) {
        RValue_InitReal(&result, -4.0);
        return;
    }
    // Rebuilds the reference from its bare payload. This serves an instance and a tilemap alike,
    // since the payload is taken over unchanged.
    result.v64 = hit;
    result.flags = 0;
    result.kind = VALUE_REF;
}

void F_InstancePlaceList(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Uses TrialQuery so that a bad handle is reported under this built-in's own name;
    // instance_place reports the shared text. The ordered flag is read without looking at argc, so
    // it must be passed.
    const CollisionBuiltinQuery query =
        TrialQuery(QueryShape::Place, self, args,
                   "instance_place_list being called with handle that isn't a tilemap, instance or object %d\n");
    CollisionBuiltin_List(query, &args[2], Arg_GetInt32(args, 3), Arg_GetBool(args, 4), query.x1, query.y1, result);
}

void F_PlaceMeeting(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    // Has to come before the query, which reads its target through &args[2]. A target of -2 thus
    // tests against the id of other.
    ResolveSelfOrOther(&args[2], self, other);
    const bool met = FirstPayload(PlaceQuery(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), 2), &args[2]) != -1;
    RValue_InitReal(&result, met ? 1.0 : 0.0);
}

void F_PlaceEmpty(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // With three arguments the target may be an instance, object, tilemap or array, and the place
    // is empty when nothing was met. With any other count Command_PlaceEmpty tests all instances,
    // and no tilemap is looked at.
    const bool empty = argc == 3 ? FirstPayload(PlaceQuery(self, x, y, 2), &args[2]) == -1
                                 : Command_PlaceEmpty(self, x, y, kEveryInstance);
    RValue_InitReal(&result, empty ? 1.0 : 0.0);
}

void F_PositionMeeting(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    // The resolved target serves this test only; the argument is put back, as
    // place_meeting's is not.
    const RValue given = args[2];
    ResolveSelfOrOther(&args[2], self, other);
    // Built by hand because PointQuery would read precise and not-me from arguments 3 and 4, which
    // this built-in does not take.
    CollisionBuiltinQuery query{QueryShape::Point, self};
    query.x1 = Arg_GetFloat(args, 0);
    query.y1 = Arg_GetFloat(args, 1);
    query.precise = true;
    query.handleError = "position_meeting being called with handle that isn't a tilemap, instance or object %d\n";
    query.handleIndex = 2;
    const bool met = FirstPayload(query, &args[2]) != -1;
    // Put back only after the query has run, since the query reads the target from this same slot.
    args[2] = given;
    RValue_InitReal(&result, met ? 1.0 : 0.0);
}

// The handle is a lone value here, so its index is 0 and the dispatch reads it as argument 0 of
// itself. Not-me is passed on as given, without a check that self is an instance.
void Collision_EllipseHandle(CInstance* self, float x1, float y1, float x2, float y2, const RValue* handle,
                             bool precise, bool notMe, RValue& result)
{
    CollisionBuiltin_Single(EllipseQuery(self, x1, y1, x2, y2, precise, notMe, 0), handle, result);
}

void Collision_EllipseHandleList(CInstance* self, float x1, float y1, float x2, float y2, const RValue* handle,
                                 bool precise, bool notMe, int32_t listId, bool ordered, RValue& result)
{
    // Ordering is measured from the centre of the box around the ellipse.
    CollisionBuiltin_List(EllipseQuery(self, x1, y1, x2, y2, precise, notMe, 0), handle, listId, ordered,
                          (x1 + x2) * 0.5f, (y1 + y2) * 0.5f, result);
}

// Takes the same path as instance_place and place_meeting, but with a lone handle at index 0.
int64_t Collision_PlaceHandle(CInstance* self, float x, float y, const RValue* handle)
{
    return FirstPayload(PlaceQuery(self, x, y, 0), handle);
}
