/*
 * Turns the managed live instances of the room into a byte section, and single values into the
 * same byte form. RollbackState_WriteInstances gathers the instances, notes their ids and writes
 * one record each; a record ends with the instance's variables, whose values recurse through
 * arrays and objects. One RollbackWriteContext is shared by the whole write and hands out
 * reference numbers in the order contents are first met, so the order of instances and variables
 * shapes the bytes. A value that cannot be written returns false up through its callers and leaves
 * the bytes so far in the buffer.
 */
#include "runner/multiplayer/rollback_serialise.h"

#include <algorithm>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"
#include "runner/lang/type_builtins.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/sequence/animcurve.h"

namespace {

// Clears two bits and keeps the rest, so a record does not tell whether its instance was on a
// layer or in the collision tree.
constexpr uint32_t kWrittenFlagsMask = ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE);

// ReferenceKind for the key; true when the contents need not follow.
bool WriteReference(RollbackWriteContext* context, RollbackBytes* out, const CInstance* self, const void* key)
{
    if (key == self) {
        out->U8(ROLLBACK_REF_SELF);
        return true;
    }
    const auto found = context->refIds.find(key);
    if (found != context->refIds.end()) {
        out->U8(ROLLBACK_REF_AGAIN);
        out->S32(found->second);
        return true;
    }
    out->U8(ROLLBACK_REF_FIRST);
    out->S32(context->nextRefId);
    // The number is taken before the contents are written, which is what ends cycles: a struct
    // that holds itself goes out as FIRST 0, and the mention inside it finds the key and becomes
    // AGAIN 0.
    context->refIds.emplace(key, context->nextRefId++);
    return false;
}

void WritePoint(RollbackBytes* out, const CCurvePoint* point)
{
    for (const float field : {point->m_x, point->m_value, point->m_inDx, point->m_inDy, point->m_outDx, point->m_outDy})
        out->F32(field);
}

void WriteChannel(RollbackBytes* out, const CAnimCurveChannel* channel)
{
    out->Text(channel->m_pName);
    out->S32(channel->m_type);
    out->S32(channel->m_iterations);
    // The points have no tag or end mark of their own, so this count is what tells how many groups
    // of six floats follow.
    out->S32(channel->m_pointCount);
    for (int32_t i = 0; i < channel->m_pointCount; ++i) WritePoint(out, channel->m_pPoints[i]);
}

// The variable count goes before the variables: a place is kept and filled in.
bool WriteObjectVariables(RollbackWriteContext* context, RollbackBytes* out, CInstance* self, OVObjectBase* object)
{
    const size_t countAt = out->Size();
    out->S32(0);
    int32_t count = 0;
    const bool written = RollbackState_WriteVariables(context, out, self, object, &count);
    // This also runs after a failure. The count then includes the variable whose value failed,
    // because it is raised before the value is written.
    out->PatchS32(countAt, count);
    return written;
}

bool WriteObject(RollbackWriteContext* context, RollbackBytes* out, CInstance* self, const RValue* value)
{
    OVObjectBase* object = value->obj;
    // The leading word is 1 for a null object, with nothing after it, and 0 when an object kind
    // follows.
    if (object == nullptr) {
        out->S32(1);
        return true;
    }
    out->S32(0);
    out->S32(object->m_objectKind);
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) {
        auto* instance = static_cast<CInstance*>(object);
        // Another instance is named by its id, not by its position in the list as in a VALUE_REF.
        // Its variables are not followed from here and it takes no reference number, so a chain of
        // instances cannot drag their contents into this record.
        out->S32(instance == self ? -1 : instance->i_id);
        out->S32(instance->i_objectindex);
        return true;
    }
    // A repeated object ends here: its kind is already out, and neither its contents nor its
    // variables are written again.
    if (WriteReference(context, out, self, object)) return true;
    switch (object->m_objectKind) {
    case OBJECT_KIND_METHOD: {
        const auto* method = static_cast<const CScriptRef*>(object);
        out->S32(Method_GetIndex(value));
        const bool bound = RValue_Kind(&method->m_boundSelf) != VALUE_UNSET;
        out->S32(bound ? 1 : 0);
        // The bound value takes the general route, so a method bound to the struct that holds it
        // meets that struct's number instead of looping.
        if (bound && !RollbackState_WriteValue(context, out, self, &method->m_boundSelf)) return false;
        break;
    }
    case OBJECT_KIND_ANIMCURVE: {
        const auto* curve = static_cast<const CAnimCurve*>(object);
        out->Text(curve->m_pName);
        out->S32(curve->m_channelCount);
        out->S32(curve->m_fromGameData);
        for (int32_t i = 0; i < curve->m_channelCount; ++i) WriteChannel(out, curve->m_pChannels[i]);
        break;
    }
    case OBJECT_KIND_ANIMCURVE_CHANNEL: WriteChannel(out, static_cast<const CAnimCurveChannel*>(object)); break;
    case OBJECT_KIND_CURVE_POINT: WritePoint(out, static_cast<const CCurvePoint*>(object)); break;
    // Kinds without a case here have no part of their own; just their variables follow.
    default: break;
    }
    return WriteObjectVariables(context, out, self, object);
}

}  // namespace

RollbackWriteContext::RollbackWriteContext(const std::vector<CInstance*>& instances)
{
    // With ids 100005 and 100009 the map becomes 100005 to 0 and 100009 to 1. Without instances
    // mapping stays false, and references keep their index instead of turning undefined.
    mapping = !instances.empty();
    positions.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
        positions.emplace(instances[i]->i_id, static_cast<int32_t>(i));
}

void RollbackState_CollectManaged(std::vector<CInstance*>* out)
{
    out->clear();
    if (g_RunWorld == nullptr) return;
    // The list order met here becomes the order of the ids, the positions and the records, so all
    // three agree.
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        const uint32_t flags = instance->m_Instflags;
        if ((flags & INSTANCE_MANAGED) != 0 && (flags & INSTANCE_DEAD_MASK) == 0) out->push_back(instance);
    }
}

void RollbackState_SortedVariables(const OVObjectBase* object, std::vector<RollbackVariable>* out)
{
    out->clear();
    // The collected pointers lead into the object's own slots and map cells, so the object must
    // not change while the list is in use.
    if (object->m_pSlots != nullptr)
        for (int32_t id = 0; id < object->m_slotCount; ++id)
            if (RValue_Kind(&object->m_pSlots[id]) != VALUE_UNSET) out->push_back({id, &object->m_pSlots[id]});
    if (object->m_pVariables != nullptr)
        object->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
            if (cell != nullptr && RValue_Kind(cell) != VALUE_UNSET) out->push_back({id, cell});
        });
    // Sorting makes the order depend on the ids and not on how the map is walked. Being stable, it
    // leaves a fixed slot ahead of a map entry with the same id.
    std::stable_sort(out->begin(), out->end(),
                     [](const RollbackVariable& a, const RollbackVariable& b) { return a.id < b.id; });
}

bool RollbackState_WriteVariables(RollbackWriteContext* context, RollbackBytes* out, CInstance* self,
                                  OVObjectBase* object, int32_t* count)
{
    *count = 0;
    if (object == nullptr) return true;
    std::vector<RollbackVariable> variables;
    RollbackState_SortedVariables(object, &variables);
    for (const RollbackVariable& variable : variables) {
        // The name goes into the bytes, while the id serves just to order the variables.
        out->Text(Variable_NameById(object, variable.id));
        ++*count;
        if (!RollbackState_WriteValue(context, out, self, variable.value)) return false;
    }
    return true;
}

bool RollbackState_WriteValue(RollbackWriteContext* context, RollbackBytes* out, CInstance* self,
                              const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_REF) {
        const uint32_t type = RValue_RefType(value);
        int32_t index = RValue_RefIndex(value);
        // An instance index is replaced by its list position: a reference to the second collected
        // instance is written as 1. One to a dead or unmanaged instance is not in the map and
        // shrinks to a lone undefined kind word, which has no payload.
        if (type == REFTYPE_INSTANCE && context->mapping) {
            const auto found = context->positions.find(index);
            if (found == context->positions.end()) {
                // The instance is not in the state: the reference becomes undefined.
                out->S32(VALUE_UNDEFINED);
                return true;
            }
            index = found->second;
        }
        out->U32(value->kind);
        out->S32(index);
        out->U32(type);
        return true;
    }
    out->U32(value->kind);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: out->F64(value->real); return true;
    case VALUE_STRING: out->Text(RValue_GetStringOrEmpty(value)); return true;
    case VALUE_PTR:
    case VALUE_INT64: out->U64(static_cast<uint64_t>(value->v64)); return true;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_INT32: out->S32(value->v32); return true;
    case VALUE_OBJECT: return WriteObject(context, out, self, value);
    case VALUE_ARRAY: {
        const RefArray* array = value->arr;
        // An array value without a record gets its own tag and length 0, and uses up no reference
        // number.
        if (array == nullptr) {
            out->U8(ROLLBACK_REF_NEW);
            out->S32(0);
            return true;
        }
        if (WriteReference(context, out, self, array->m_pOwner)) return true;
        out->S32(array->m_length);
        for (int32_t i = 0; i < array->m_length; ++i)
            if (!RollbackState_WriteValue(context, out, self, &array->m_pItems[i])) return false;
        return true;
    }
    default:
        // A state that stops here cannot be read back: the save fails.
        Error_Show("Can't serialize RValue with kind=%d (%s).", static_cast<int32_t>(value->kind),
                   RValue_KindName(value));
        return false;
    }
}

bool RollbackState_WriteInstance(RollbackWriteContext* context, RollbackBytes* out, CInstance* instance)
{
    // Must come before the box sides are written below, since they are taken as stored; a dirty
    // instance would otherwise save an outdated box.
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
    out->U32(instance->m_Instflags & kWrittenFlagsMask);
    out->S32(instance->i_objectindex);
    out->S32(instance->i_spriteindex);
    for (const float field : {instance->i_sequencePos, instance->i_lastSequencePos, instance->i_sequenceDir,
                              instance->i_imageindex, instance->i_imagespeed, instance->i_imagescalex,
                              instance->i_imagescaley, instance->i_imageangle, instance->i_imagealpha})
        out->F32(field);
    out->U32(instance->i_imageblend);
    out->S32(instance->i_maskindex);
    out->F32(instance->i_depth);
    for (const float field :
         {instance->i_x, instance->i_y, instance->i_xstart, instance->i_ystart, instance->i_xprevious,
          instance->i_yprevious, instance->i_direction, instance->i_speed, instance->i_friction, instance->i_gravitydir,
          instance->i_gravity, instance->i_hspeed, instance->i_vspeed})
        out->F32(field);
    // The box is kept left, top, right, bottom; the record has left, right, top, bottom.
    for (const int32_t side : {0, 2, 1, 3}) out->F32(instance->i_bbox[side]);
    // The mask leaves the persistent bit in the flags word as well, so the record carries this
    // state twice.
    out->S32((instance->m_Instflags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    for (const int32_t alarm : instance->timer) out->S32(alarm);
    const InstancePathRecord* path = instance->pPath;
    // With 1, thirteen more fields follow. The timeline fields live in the same path record, so an
    // instance without one writes neither path nor timeline.
    out->S32(path != nullptr ? 1 : 0);
    if (path != nullptr) {
        out->S32(path->i_pathindex);
        for (const float field : {path->i_pathposition, path->i_pathpositionprevious, path->i_pathspeed,
                                  path->i_pathscale, path->i_pathorientation})
            out->F32(field);
        out->S32(path->i_pathend);
        out->F32(path->i_pathxstart);
        out->F32(path->i_pathystart);
        out->S32(path->i_timelineindex);
        for (const float field : {path->i_timelineprevposition, path->i_timelineposition, path->i_timelinespeed})
            out->F32(field);
    }
    out->S16(instance->m_nMouseOver);
    out->F32(instance->i_lastImageNumber);
    // The instance is both the owner of the record and the object whose variables are written, so
    // a variable holding the instance itself goes out as -1.
    return WriteObjectVariables(context, out, instance, instance);
}

bool RollbackState_WriteInstances(RollbackBytes* out, std::vector<uint32_t>* ids, int32_t* count)
{
    std::vector<CInstance*> instances;
    RollbackState_CollectManaged(&instances);
    *count = static_cast<int32_t>(instances.size());
    ids->clear();
    ids->reserve(instances.size() + 1);
    // The count comes first, so position i of the state belongs to entry i + 1: two instances give
    // 2, 100005, 100009, and position 1 is entry 2.
    ids->push_back(static_cast<uint32_t>(instances.size()));
    for (const CInstance* instance : instances) ids->push_back(static_cast<uint32_t>(instance->i_id));
    // One context covers all records, so a struct held by two instances is written in full in the
    // first and by number in the second.
    RollbackWriteContext context(instances);
    out->S32(*count);
    for (CInstance* instance : instances)
        if (!RollbackState_WriteInstance(&context, out, instance)) return false;
    return true;
}
