/*
 * Rebuilds instances from the bytes of a rollback state, either in the running room or as detached
 * copies. RollbackState_ReadInstance takes the fixed fields in stream order and then the
 * variables, whose values recurse through RollbackState_ReadValue, ReadObject, ReadArray and
 * ReadReference. One RollbackReadContext goes through a whole load: it finds objects already made
 * by their number, and it collects references to instances that do not exist yet. Those entries
 * hold addresses of values, so a value that moves takes its entry along. Fixed fields have no
 * names in the stream, so the order of the reads is the format.
 */
#include "runner/multiplayer/rollback_deserialise.h"

#include <utility>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/lang/type_builtins.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/sequence/animcurve.h"

namespace {

void SetObject(RValue* out, OVObjectBase* object)
{
    out->obj = object;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

// Reports to the collector that the owner is going to refer to the object. Either may be null, as
// a value can be read without an owner.
void Attach(OVObjectBase* owner, OVObjectBase* object)
{
    if (owner != nullptr && object != nullptr) GC_WriteBarrier(owner, object);
}

// Six floats make the 24 bytes that ReadChannel divides by. After a failed read the remaining
// fields are set to 0, so no field stays uninitialised.
bool ReadPoint(RollbackReader* in, CCurvePoint* point)
{
    for (float* field : {&point->m_x, &point->m_value, &point->m_inDx, &point->m_inDy, &point->m_outDx, &point->m_outDy})
        *field = in->F32();
    return !in->Failed();
}

bool ReadChannel(RollbackReader* in, CAnimCurveChannel* channel)
{
    String_Replace(&channel->m_pName, in->Text());
    channel->m_type = in->S32();
    channel->m_iterations = in->S32();
    const int32_t count = in->S32();
    // Each point is 24 bytes: a count the bytes cannot hold is refused.
    if (in->Failed() || count < 0 || static_cast<size_t>(count) > in->Left() / 24) return false;
    // At least one slot is requested, so that a channel without points does not ask for zero
    // bytes.
    auto** points = static_cast<CCurvePoint**>(MM_AllocClear(sizeof(CCurvePoint*) * (count > 0 ? count : 1)));
    for (int32_t i = 0; i < count; ++i) {
        points[i] = new CCurvePoint();
        // The result can be ignored here: the count was checked against the bytes left, and the
        // return below looks at the reader again.
        ReadPoint(in, points[i]);
    }
    channel->SetPoints(points, count);
    return !in->Failed();
}

// The smallest channel is an empty name of one byte and three 32-bit numbers, which gives the 13
// used to check the count. Channels read before a failure still go to the curve, so that none is
// left without a holder.
bool ReadCurve(RollbackReader* in, CAnimCurve* curve)
{
    String_Replace(&curve->m_pName, in->Text());
    const int32_t count = in->S32();
    curve->m_fromGameData = static_cast<uint8_t>(in->S32());
    // A channel is at least 13 bytes.
    if (in->Failed() || count < 0 || static_cast<size_t>(count) > in->Left() / 13) return false;
    auto** channels =
        static_cast<CAnimCurveChannel**>(MM_AllocClear(sizeof(CAnimCurveChannel*) * (count > 0 ? count : 1)));
    int32_t read = 0;
    bool whole = true;
    for (; read < count; ++read) {
        auto* channel = new CAnimCurveChannel();
        channels[read] = channel;
        if (!ReadChannel(in, channel)) {
            whole = false;
            // The broken channel already sits in its slot and has to be counted: a failure at
            // index 2 hands three channels to SetChannels.
            ++read;
            break;
        }
    }
    curve->SetChannels(channels, read);
    curve->MarkDirty();
    return whole;
}

// A new object of the kind in out, attached to the owner; false (out
// undefined) for a kind that cannot be made here.
bool CreateObject(RValue* out, int32_t objectKind, OVObjectBase* owner)
{
    switch (objectKind) {
    case OBJECT_KIND_STRUCT:
        RValue_SetNewStruct(out);
        Struct_InitObject(out);
        break;
    case OBJECT_KIND_ARRAY: {
        RefArray* array = Array_Create();
        out->arr = array;
        out->flags = 0;
        out->kind = VALUE_ARRAY;
        // The barrier takes an object and an array record is not one, so its m_pOwner is reported
        // instead. That is also why this case returns early: the shared end of the function uses
        // out->obj.
        Attach(owner, array->m_pOwner);
        return true;
    }
    case OBJECT_KIND_ANIMCURVE: SetObject(out, AnimCurve_Create(&g_AnimCurveTable)); break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL: SetObject(out, new CAnimCurveChannel()); break;
    case OBJECT_KIND_CURVE_POINT: SetObject(out, new CCurvePoint()); break;
    // A method kind ends up here when it comes with ROLLBACK_REF_NEW, since methods are made only
    // under ROLLBACK_REF_FIRST.
    default:
        Error_Show("No idea how to create OBJECT_KIND=%d.", objectKind);
        RValue_InitUndefined(out);
        return false;
    }
    Attach(owner, out->obj);
    return true;
}

// What a number refers to: the object value, or the array record.
RValue Recorded(const RValue* out)
{
    // A plain copy of the payload that adds no reference. The kind is reduced to its bare value,
    // so that the extra bits of this one value are not passed on to later users of the number.
    RValue held;
    held.v64 = out->v64;
    held.flags = 0;
    held.kind = RValue_Kind(out);
    return held;
}

bool ReadVariables(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner);

// true when out is complete and no contents follow.
bool ReadReference(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner, RValue* out,
                   int32_t objectKind, bool* made)
{
    *made = true;
    // made is kept apart from the result because contents follow in the stream even when no object
    // could be created, and the caller still has to read past them.
    const uint8_t referenceKind = in->U8();
    switch (referenceKind) {
    case ROLLBACK_REF_FIRST: {
        const int32_t number = in->S32();
        // A method is built here and not in CreateObject, because the number for F_Method and the
        // bound self follow the reference number directly in the stream.
        if (objectKind == OBJECT_KIND_METHOD) {
            RValue args[2];
            if (owner != nullptr)
                SetObject(&args[0], owner);
            else
                RValue_InitUndefined(&args[0]);
            RValue_InitReal(&args[1], in->S32());
            RValue_InitUndefined(out);
            F_Method(*out, nullptr, nullptr, 2, args);
            if (RValue_Kind(out) != VALUE_OBJECT || out->obj == nullptr) {
                RValue_Release(out);
                RValue_InitUndefined(out);
                *made = false;
                return false;
            }
            Attach(owner, out->obj);
            auto* method = static_cast<CScriptRef*>(out->obj);
            // Whatever self F_Method bound from the owner is dropped. The method stays unbound
            // unless the stream says that a bound self follows.
            RValue_Release(&method->m_boundSelf);
            RValue_InitUnset(&method->m_boundSelf);
            if (in->S32() == 1) {
                RValue bound;
                if (!RollbackState_ReadValue(context, in, self, method, &bound)) return true;
                method->m_boundSelf = bound;
                // A reference still to complete now lives in the method.
                if (!context->pending.empty() && context->pending.back().place == &bound)
                    context->pending.back().place = &method->m_boundSelf;
            }
            context->refs[number] = Recorded(out);
            return false;
        }
        *made = CreateObject(out, objectKind, owner);
        // Recorded before the contents are read, so that a struct or array that contains itself
        // finds its own number.
        if (*made) context->refs[number] = Recorded(out);
        return false;
    }
    case ROLLBACK_REF_AGAIN: {
        const int32_t number = in->S32();
        const auto found = context->refs.find(number);
        // An unknown number does not end the load: the value becomes undefined, and true tells the
        // caller that there are no contents to read for it.
        if (found == context->refs.end()) {
            RValue_InitUndefined(out);
            Error_Show("RefID %d has no object (malformed input?).", number);
            return true;
        }
        // The number may have been recorded for an array where an object is
        // read, or the other way round: the value keeps the recorded kind,
        // so that nothing takes an array record for an object.
        const uint32_t kindWord = out->kind;
        // kindWord was saved before this copy. Its bits outside KIND_MASK are put back afterwards,
        // while the kind itself comes from the record.
        RValue_CopyConstruct(out, &found->second);
        out->kind = (kindWord & ~KIND_MASK) | RValue_Kind(&found->second);
        return true;
    }
    case ROLLBACK_REF_SELF:
        SetObject(out, self);
        return true;
    // An object written without a number. Nothing is recorded, so later values cannot refer back
    // to it.
    case ROLLBACK_REF_NEW: *made = CreateObject(out, objectKind, owner); return false;
    default:
        Error_Show("Invalid ReferenceKind %d (malformed input?).", referenceKind);
        RValue_InitUndefined(out);
        return true;
    }
}

bool ReadArray(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner, RValue* out)
{
    bool made = true;
    if (ReadReference(context, in, self, owner, out, OBJECT_KIND_ARRAY, &made)) return !in->Failed();
    const int32_t length = in->S32();
    // Every value is at least four bytes: a longer count cannot be in the state.
    if (in->Failed() || length < 0 || static_cast<size_t>(length) > in->Left() / 4) return false;
    RefArray* array = out->arr;
    if (length == 0) return true;
    // Grown to the full length in one step, so that the slots do not move while they are being
    // filled. A pending instance reference keeps the address of its slot.
    Array_GrowToInclude(array, length - 1);
    GCContextScope scope(array->m_pOwner);
    for (int32_t i = 0; i < length; ++i) {
        // RollbackState_ReadValue overwrites its target as raw storage, so what the grown slot
        // holds is released first.
        RValue_Release(&array->m_pItems[i]);
        if (!RollbackState_ReadValue(context, in, self, array->m_pOwner, &array->m_pItems[i])) return false;
    }
    return true;
}

bool ReadObject(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner, RValue* out)
{
    out->obj = nullptr;
    // A leading 1 stands for a null object, and nothing more follows for it.
    if (in->S32() == 1) return !in->Failed();
    const int32_t objectKind = in->S32();
    if (objectKind == OBJECT_KIND_INSTANCE) {
        const int32_t id = in->S32();
        const int32_t objectIndex = in->S32();
        // -1 means the instance whose record is being read. No lookup is made, so a detached
        // instance, which has id 0, can still refer to itself.
        if (id == -1) {
            out->obj = self;
        } else if (CInstance* found = Instance_FindById(id); found != nullptr) {
            out->obj = found;
        } else {
            // The entry keeps the address of out, and the pointer stays null until the end of the
            // load. ReadReference and ReadVariable read into locals and therefore redirect the
            // entry to the final place.
            context->pending.push_back({out, id, objectIndex});
        }
        return !in->Failed();
    }
    bool made = true;
    if (ReadReference(context, in, self, owner, out, objectKind, &made)) return !in->Failed();
    if (!made || RValue_Kind(out) != VALUE_OBJECT) {
        // The contents have no object to go into (none could be made, or the
        // kind made an array, which has no members): they are read into a
        // struct nobody holds, so that the rest of the state still reads.
        RValue discard;
        RValue_SetNewStruct(&discard);
        const bool read = ReadVariables(context, in, nullptr, discard.obj);
        if (!made) RValue_InitUndefined(out);
        return read;
    }
    OVObjectBase* object = out->obj;
    bool whole = true;
    // The curve kinds store fields of their own ahead of the variables. For the other kinds the
    // variables are all that follows.
    switch (objectKind) {
    case OBJECT_KIND_ANIMCURVE: whole = ReadCurve(in, static_cast<CAnimCurve*>(object)); break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL: whole = ReadChannel(in, static_cast<CAnimCurveChannel*>(object)); break;
    case OBJECT_KIND_CURVE_POINT: whole = ReadPoint(in, static_cast<CCurvePoint*>(object)); break;
    default: break;
    }
    if (!whole) return false;
    return ReadVariables(context, in, self, object);
}

bool ReadVariable(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner)
{
    const char* name = in->Text();
    RValue value;
    // Only an entry added by this read may be redirected below. The address of a local can recur
    // from call to call, so comparing addresses alone would not be enough.
    const size_t pendingBefore = context->pending.size();
    if (!RollbackState_ReadValue(context, in, self, owner, &value)) {
        RValue_Release(&value);
        return false;
    }
    OVObjectBase_SetMemberValue(owner, name, &value, 0);
    RValue_Release(&value);
    // A reference to an instance made later in this load is completed in the variable.
    if (context->pending.size() > pendingBefore && context->pending.back().place == &value) {
        // The cell can be looked up only after the member has been set. Looking at the last entry
        // is enough: a direct instance reference adds exactly one, and nested ones point into
        // arrays, members or methods. Without a cell the entry would point to a dead local, so it
        // is removed.
        RValue* cell = OVObjectBase_FindMember(owner, name);
        if (cell != nullptr)
            context->pending.back().place = cell;
        else
            context->pending.pop_back();
    }
    return true;
}

bool ReadVariables(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner)
{
    // The count is checked before the loop, so a damaged one cannot start a long run of reads:
    // with 12 bytes left a count of 3 is refused, because 12 / 5 is 2.
    const int32_t count = in->S32();
    // A variable is at least a terminator and a kind word.
    if (in->Failed() || count < 0 || static_cast<size_t>(count) > in->Left() / 5) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadVariable(context, in, self, owner)) return false;
    return true;
}

CInstance* NewRoomInstance()
{
    // g_ObjectCount is only a starting value for the object index. Callers pass isNew as true, so
    // that RollbackState_ReadInstance applies the index from the record.
    auto* instance = new CInstance(0.0f, 0.0f, Instance_NextId(), g_ObjectCount, false);
    g_RunRoom->AddInstance(instance);
    return instance;
}

}  // namespace

RollbackReadContext::RollbackReadContext(std::vector<uint32_t> savedIds) : ids(std::move(savedIds))
{
    // Has to test the member, as savedIds has already been moved from.
    mapping = !ids.empty();
}

bool RollbackState_ReadValue(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner,
                             RValue* out)
{
    const uint32_t kindWord = in->U32();
    // The payload is cleared before anything can fail, so that releasing a half-read value does
    // not follow a stray pointer.
    out->v64 = 0;
    out->flags = 0;
    out->kind = kindWord;
    bool read = true;
    switch (kindWord & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL: out->real = in->F64(); break;
    case VALUE_STRING:
        RValue_InitString(out, in->Text());
        // Puts back the word from the stream, whose bits outside KIND_MASK were not given to
        // RValue_InitString.
        out->kind = kindWord;
        break;
    case VALUE_PTR:
    case VALUE_INT64: out->v64 = static_cast<int64_t>(in->U64()); break;
    case VALUE_UNDEFINED:
    case VALUE_NULL: break;
    case VALUE_INT32: out->v32 = in->S32(); break;
    case VALUE_ARRAY: read = ReadArray(context, in, self, owner, out); break;
    case VALUE_OBJECT: read = ReadObject(context, in, self, owner, out); break;
    case VALUE_REF: {
        int32_t index = in->S32();
        const uint32_t type = in->U32();
        // With mapping on, the stream holds a position in the saved ids instead of an id: with ids
        // {100007, 100012} an index of 1 becomes 100012. An index out of range is reported and
        // kept as it is.
        if (type == REFTYPE_INSTANCE && context->mapping) {
            const auto count = static_cast<int32_t>(context->ids.size());
            if (index >= 0 && index < count)
                index = static_cast<int32_t>(context->ids[static_cast<size_t>(index)]);
            else
                Error_Show("Instance mapping is enabled but we tried to deserialise an out of range index. %d is not "
                           "in [0, %d].",
                           index, count);
        }
        RValue_InitRefTyped(out, type, index);
        out->kind = kindWord;
        break;
    }
    // The size of an unknown kind is not known either, so the start of the next value cannot be
    // found and reading has to stop.
    default:
        Error_Show("Invalid RValue in deserialisation.");
        RValue_InitUndefined(out);
        return false;
    }
    // The plain kinds above do not check the reader themselves. The value is left undefined, so
    // the caller can release it once more, as ReadVariable does.
    if (in->Failed()) {
        RValue_Release(out);
        RValue_InitUndefined(out);
        return false;
    }
    return read;
}

bool RollbackState_ReadInstance(RollbackReadContext* context, RollbackReader* in, CInstance* instance, bool isNew,
                                bool joinLists)
{
    const uint32_t flags = in->U32();
    // The current layer bit survives the overwrite, because RollbackState_LoadInstances uses it
    // afterwards to decide whether the instance must go back onto its layer.
    instance->m_Instflags = (instance->m_Instflags & INSTANCE_ON_LAYER) | flags;
    const int32_t objectIndex = in->S32();
    // For a kept instance the index is read only to stay in step with the stream. A deactivated
    // instance gets its index but does not join the object's lists.
    if (isNew) Instance_SetObjectIndex(instance, objectIndex, joinLists && (flags & INSTANCE_DEACTIVATED) == 0);
    instance->i_spriteindex = in->S32();
    for (float* field : {&instance->i_sequencePos, &instance->i_lastSequencePos, &instance->i_sequenceDir,
                         &instance->i_imageindex, &instance->i_imagespeed, &instance->i_imagescalex,
                         &instance->i_imagescaley, &instance->i_imageangle, &instance->i_imagealpha})
        *field = in->F32();
    instance->i_imageblend = in->U32();
    instance->i_maskindex = in->S32();
    instance->i_depth = in->F32();
    for (float* field : {&instance->i_x, &instance->i_y, &instance->i_xstart, &instance->i_ystart,
                         &instance->i_xprevious, &instance->i_yprevious, &instance->i_direction, &instance->i_speed,
                         &instance->i_friction, &instance->i_gravitydir, &instance->i_gravity, &instance->i_hspeed,
                         &instance->i_vspeed})
        *field = in->F32();
    // The stream has left, right, top, bottom, while i_bbox is ordered left, top, right, bottom.
    for (const int32_t side : {0, 2, 1, 3}) instance->i_bbox[side] = in->F32();
    // This number has the last word on the persistent bit, whatever the flags word above said.
    if (in->S32() != 0)
        instance->m_Instflags |= INSTANCE_PERSISTENT;
    else
        instance->m_Instflags &= ~INSTANCE_PERSISTENT;
    for (int32_t& alarm : instance->timer) alarm = in->S32();
    if (in->S32() != 0) {
        InstancePathRecord* path = instance->Path();
        path->i_pathindex = in->S32();
        Instance_SetPathPosition(instance, in->F32());
        Instance_SetPathPositionPrevious(instance, in->F32());
        path->i_pathspeed = in->F32();
        path->i_pathscale = in->F32();
        path->i_pathorientation = in->F32();
        path->i_pathend = in->S32();
        path->i_pathxstart = in->F32();
        path->i_pathystart = in->F32();
        path->i_timelineindex = in->S32();
        path->i_timelineprevposition = in->F32();
        path->i_timelineposition = in->F32();
        path->i_timelinespeed = in->F32();
    }
    instance->m_nMouseOver = in->S16();
    instance->i_lastImageNumber = in->F32();
    // One check covers the fixed fields. Reads after a failure gave 0, and the variables are not
    // attempted.
    if (in->Failed()) return false;
    // The instance is passed twice: as the self that references can name, and as the owner of the
    // variables.
    return ReadVariables(context, in, instance, instance);
}

void RollbackState_ResolvePending(RollbackReadContext* context)
{
    for (const RollbackReadContext::Pending& pending : context->pending) {
        CInstance* found = Instance_FindById(pending.id);
        if (found == nullptr) {
            const char* name = Object_GetName(pending.objectIndex);
            Error_Show("Couldn't find instance %d of object %d (%s) referenced in rollback data.", pending.id,
                       pending.objectIndex, name != nullptr ? name : "<undefined>");
            // The value stays as it was read, and the remaining entries are still completed.
            continue;
        }
        SetObject(pending.place, found);
    }
    context->pending.clear();
}

bool RollbackState_LoadInstances(RollbackReader* in, const uint32_t* list, int32_t listCount)
{
    std::vector<uint32_t> ids;
    if (list != nullptr && listCount > 0) {
        const uint32_t count = list[0];
        // Bounded by both counts: {3, 100001, 100002} with a listCount of 3 gives two ids,
        // although its first word says 3.
        for (uint32_t i = 0; i < count && static_cast<int32_t>(i + 1) < listCount; ++i) ids.push_back(list[i + 1]);
    }
    std::unordered_map<int32_t, CInstance*> kept;
    std::vector<CInstance*> leaving;
    if (g_RunRoom != nullptr) {
        std::unordered_map<int32_t, bool> named;
        for (const uint32_t id : ids) named.emplace(static_cast<int32_t>(id), true);
        for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
            // Instances without the managed flag are not part of the state: they are neither kept
            // nor destroyed.
            if ((instance->m_Instflags & INSTANCE_MANAGED) == 0) continue;
            if (named.contains(instance->i_id)) {
                kept.emplace(instance->i_id, instance);
            } else if ((instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) == 0 ||
                       instance->m_destroyFrame > Run_GetCurrentFrame()) {
                // Reached when no destruction is pending, or when it was set for a later frame. At
                // current frame 50 a destroy frame of 51 puts the instance on this list, and one
                // of 50 does not. Destroying waits until the walk is over, so that it cannot
                // disturb the m_pNext chain.
                leaving.push_back(instance);
            }
        }
    }
    // Made after the saved frame: gone at once, with their Clean Up event only.
    for (CInstance* instance : leaving) Instance_Destroy(instance, instance, instance->i_id, false, true);

    RollbackReadContext context(ids);
    // Drives the loop only when there is no list. With a list, one record is read for each id, in
    // the order of the ids.
    const int32_t count = in->S32();
    if (in->Failed() || g_RunRoom == nullptr) return false;
    if (list == nullptr) {
        for (int32_t i = 0; i < count && !in->Failed(); ++i)
            RollbackState_ReadInstance(&context, in, NewRoomInstance(), true, true);
    } else {
        for (const uint32_t id : ids) {
            const auto found = kept.find(static_cast<int32_t>(id));
            if (found == kept.end()) {
                RollbackState_ReadInstance(&context, in, NewRoomInstance(), true, true);
                continue;
            }
            CInstance* instance = found->second;
            // Taken before the read, which overwrites the flags. A pending destruction that the
            // saved state does not have is cancelled, and the global count goes down with it.
            const bool wasPending = (instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) != 0;
            RollbackState_ReadInstance(&context, in, instance, false, true);
            if (wasPending && (instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) == 0 && g_PendingDestroyCount > 0)
                --g_PendingDestroyCount;
            // Revived from a rollback destroy: back onto its layer, when the room still has it.
            if ((instance->m_Instflags & INSTANCE_ON_LAYER) == 0 && instance->m_layerId != -1) {
                CLayer* layer = Room_GetLayerById(g_RunRoom, instance->m_layerId);
                if (layer != nullptr) Layer_AddInstanceToLayer(g_RunRoom, layer, instance);
            }
        }
    }
    RollbackState_ResolvePending(&context);
    return true;
}

bool RollbackState_ReadInstanceList(RollbackReader* in, std::vector<CInstance*>* out)
{
    const int32_t count = in->S32();
    // Without ids there is no mapping, so instance references keep the number that was saved.
    RollbackReadContext context({});
    // An instance record is well over 100 bytes.
    if (in->Failed() || count < 0 || static_cast<size_t>(count) > in->Left() / 100) return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(0.0f, 0.0f, 0, g_ObjectCount, false);
        // Stored before it is read, so that an instance whose record breaks off is also freed by
        // RollbackState_FreeDetached.
        out->push_back(instance);
        if (!RollbackState_ReadInstance(&context, in, instance, true, false)) return false;
    }
    // Detached copies are only looked at, so references to instances that were not found are
    // dropped and not completed.
    context.pending.clear();
    return true;
}

void RollbackState_FreeDetached(std::vector<CInstance*>* instances)
{
    for (CInstance* instance : *instances) {
        instance->PreFree();
        OVObjectBase_Free(instance, false);
    }
    // Leaves no freed pointers behind, and a second call finds nothing to do.
    instances->clear();
}
