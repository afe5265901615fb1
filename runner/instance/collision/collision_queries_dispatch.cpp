// The target handle of a collision query: a number goes to the instance
// commands, a tilemap reference to the tilemap tests, an array is tried
// element by element.
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_queries.h"
#include "runner/instance/collision/collision_queries_internal.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/script/argument_getters.h"

namespace {

// A query runs through three choices: whether the handle is an array, whether each single handle
// is a tilemap reference or a number, and which shape picks the command or tilemap test. The
// first-hit path and the collecting path share the shape switches, and differ in passing a null
// list or a real one. CollisionBuiltin_Single stores -4 before it searches, so a miss needs no
// further work, while CollisionBuiltin_List gathers all hits before moving any into the user's
// list.
constexpr double kNoHit = -4.0;

// FirstOfOne passes a null list and uses the returned instance; CollectOne passes a list and
// ignores the return value. A new shape needs a case both here and in TilemapSide.
CInstance* InstanceSide(const CollisionBuiltinQuery& query, int32_t target, InstanceResults* list)
{
    CInstance* self = query.self;
    switch (query.shape) {
    case QueryShape::Point:
        return Command_CollisionPoint(self, query.x1, query.y1, target, query.precise, query.notMe, list);
    case QueryShape::Rectangle:
        return Command_CollisionRectangle(self, query.x1, query.y1, query.x2, query.y2, target, query.precise,
                                          query.notMe, list);
    case QueryShape::Ellipse:
        return Command_CollisionEllipse(self, query.x1, query.y1, query.x2, query.y2, target, query.precise,
                                        query.notMe, list);
    case QueryShape::Line:
        return Command_CollisionLine(self, query.x1, query.y1, query.x2, query.y2, target, query.precise, query.notMe,
                                     list);
    case QueryShape::Position: return Command_InstancePosition(query.x1, query.y1, target, list);
    case QueryShape::Place: return Command_InstancePlace(self, query.x1, query.y1, target, list);
    }
    // Reached only by a shape value outside the cases above, which then counts as no hit.
    return nullptr;
}

// Answers whether the tilemap was met; hits is null when only that answer is wanted.
bool TilemapSide(const CollisionBuiltinQuery& query, int32_t element, CollisionHits* hits)
{
    switch (query.shape) {
    case QueryShape::Point:
    // For a tilemap a point and a trial position are the same test, and precise plays no part in
    // it.
    case QueryShape::Position: return Tilemap_PointPlace(query.x1, query.y1, element, hits);
    case QueryShape::Rectangle:
        return Tilemap_CollisionRect(query.x1, query.y1, query.x2, query.y2, element, hits, query.precise);
    case QueryShape::Ellipse:
        return Tilemap_CollisionEllipse(query.x1, query.y1, query.x2, query.y2, element, hits, query.precise);
    case QueryShape::Line:
        return Tilemap_CollisionLine(query.x1, query.y1, query.x2, query.y2, element, hits, query.precise);
    case QueryShape::Place: return Tilemap_InstancePlace(query.self, query.x1, query.y1, element, hits, true);
    }
    return false;
}

// Tilemap references carry the background type, so both the kind and the type are checked before
// the index is used as a tilemap element.
bool IsTilemap(const RValue* value)
{
    return RValue_Kind(value) == VALUE_REF && RValue_RefType(value) == REFTYPE_BACKGROUND;
}

// The number a handle stands for. A reference of a type the queries do not
// know is reported first (only outside arrays, whose elements go unchecked).
int32_t HandleNumber(const CollisionBuiltinQuery& query, const RValue* handle, bool checkType)
{
    // An array element is not a built-in argument, so it is read as argument 0 of an array
    // starting at itself, and handleIndex is not applied.
    if (!checkType) return Arg_GetInt32(handle, 0);
    if (RValue_Kind(handle) == VALUE_REF) {
        const uint32_t type = RValue_RefType(handle);
        // Nothing returns after the report: if Error_Show comes back, the number is still read and
        // the query goes on with it.
        if (type != REFTYPE_INSTANCE && type != REFTYPE_OBJECT)
            Error_Show(query.handleError, static_cast<int32_t>(type));
    }
    // The handle is one of the built-in's arguments: read it as that argument.
    return Arg_GetInt32(handle - query.handleIndex, query.handleIndex);
}

const RValue* ArrayItems(const RValue* handle, int32_t* count)
{
    // A null array gives a count of 0, so the callers' loops never touch the null item pointer.
    // The items stay owned by the array.
    const RefArray* array = handle->arr;
    *count = array != nullptr ? array->m_length : 0;
    return array != nullptr ? array->m_pItems : nullptr;
}

void AddInstances(const InstanceResults& found, CollisionHits* hits)
{
    // The instance commands fill their own result type, so the hits are copied over here, in the
    // order they were found.
    for (CInstance* instance : found) hits->push_back({instance, 0});
}

// One handle that is no array, every hit into hits.
void CollectOne(const CollisionBuiltinQuery& query, const RValue* handle, bool checkType, CollisionHits* hits)
{
    if (IsTilemap(handle)) {
        // The return value is not needed, as the tilemap test adds its hits to the list itself.
        TilemapSide(query, RValue_RefIndex(handle), hits);
        return;
    }
    InstanceResults found;
    InstanceSide(query, HandleNumber(query, handle, checkType), &found);
    AddInstances(found, hits);
}

void SetFoundInstance(RValue& result, const CInstance* instance)
{
    // The result holds the instance's id, not its pointer.
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, instance->i_id);
    result.flags = 0;
}

// The first hit of one handle that is no array; true when it hit.
bool FirstOfOne(const CollisionBuiltinQuery& query, const RValue* handle, bool checkType, RValue& result)
{
    if (IsTilemap(handle)) {
        // A miss returns before result is written, which keeps the -4 stored by
        // CollisionBuiltin_Single and lets its loop go on to the next element.
        if (!TilemapSide(query, RValue_RefIndex(handle), nullptr)) return false;
        // The answer for a tilemap is the very reference that was passed in. Constructing over
        // result is fine at this point because it holds only a plain real.
        RValue_CopyConstruct(&result, handle);
        return true;
    }
    const CInstance* instance = InstanceSide(query, HandleNumber(query, handle, checkType), nullptr);
    if (instance == nullptr) return false;
    SetFoundInstance(result, instance);
    return true;
}

}  // namespace

bool Collision_SelfIsInstance(const CInstance* self)
{
    // The null test comes first, so self may be null. A self of another object kind also answers
    // false.
    return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE;
}

void CollisionBuiltin_Single(const CollisionBuiltinQuery& query, const RValue* handle, RValue& result)
{
    // Stored before the search, so a miss on every element, or an empty array, answers -4.
    RValue_InitReal(&result, kNoHit);
    if (RValue_Kind(handle) != VALUE_ARRAY) {
        FirstOfOne(query, handle, true, result);
        return;
    }
    int32_t count = 0;
    const RValue* items = ArrayItems(handle, &count);
    // The search stops at the first element that hits, so the order of the array decides which hit
    // is answered, not distance.
    for (int32_t i = 0; i < count; ++i)
        if (FirstOfOne(query, &items[i], false, result)) return;
}

void CollisionBuiltin_List(const CollisionBuiltinQuery& query, const RValue* handle, int32_t listId, bool ordered,
                           float px, float py, RValue& result)
{
    // Looked up before any collision work; when the id names no list, the function leaves without
    // writing result.
    void* list = CollisionList_FindUserList(listId);
    if (list == nullptr) return;
    RValue_InitReal(&result, kNoHit);
    // Hits from all elements are gathered here first, so that ordering by distance covers the
    // whole array and not each element by itself.
    CollisionHits hits;
    if (RValue_Kind(handle) != VALUE_ARRAY) {
        CollectOne(query, handle, true, &hits);
    } else {
        // Every element is tried: an instance two elements match is listed twice.
        int32_t count = 0;
        const RValue* items = ArrayItems(handle, &count);
        for (int32_t i = 0; i < count; ++i) CollectOne(query, &items[i], false, &hits);
    }
    const int32_t found = CollisionList_Transfer(hits, CollisionList_AppendToUserList, list, px, py, ordered);
    // Replaces the -4 with the number of hits, so a search that finds nothing in a valid list
    // answers 0.
    RValue_InitReal(&result, found);
}
