/*
 * Turns the running program's state into the byte records of the debugger's replies. Everything
 * rests on one value writer; variable lists, instances and call frames are built from it, and the
 * break state at the end puts them together according to the request's flags. Fields carry no
 * names, so their order and width are the format, and the reader must follow the same path. Lists
 * of unknown length reserve a count first and fill it in after the walk. How a variable is named
 * depends on g_DebugVariableLimit, which sending the game information raises.
 */
#include "runner/debugger/debugger_records.h"

#include <cstring>

#include "runner/assets/sprite.h"
#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debugger_link.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"

// It starts at the base, so until the game information has been sent no named variable counts as
// known, and each one that WriteVariableId handles goes out with its name.
int32_t g_DebugVariableLimit = VARIABLE_ID_NAMED_BASE;

namespace {


bool IsMethodHolder(const OVObjectBase* object)
{
    // The class name may be null, so it is tested before the comparison.
    return object->m_pClassName != nullptr && std::strcmp(object->m_pClassName, "[[Method]]") == 0;
}

// The member's current value, read through the variable getter on the
// struct itself: a member of a prototype answers as the struct reads it,
// and a property answers its value. The getter hands over a copy of its own.
void WriteMember(DebugWriter& out, OVObjectBase* object, int32_t id, const RValue* cell)
{
    // An undefined cell is written as it stands, without calling the getter, and so is any cell
    // while no getter hook is installed.
    if (RValue_Kind(cell) == VALUE_UNDEFINED || g_ObjectRuntimeHooks.getOnObject == nullptr) {
        Debug_WriteValue(out, cell);
        return;
    }
    HeldValue current;
    {
        // A getter can raise an error while the debugger is merely looking. The inner block keeps
        // the suppression to that one call, so writing the value happens outside it.
        ErrorSuppressScope quiet;
        g_ObjectRuntimeHooks.getOnObject(object, id, ARRAY_INDEX_NO_INDEX, &current.value, false, false);
    }
    Debug_WriteValue(out, &current.value);
}

// Sends a known id as a number relative to base, and an unknown one as -1 followed by its name.
// For id VARIABLE_ID_NAMED_BASE + 5, globals pass that base and send 5, while instances pass 0 and
// send the id whole. The reader must know which base applies.
void WriteVariableId(DebugWriter& out, OVObjectBase* holder, int32_t id, int32_t base)
{
    if (id < g_DebugVariableLimit) {
        out.S32(id - base);
    } else {
        out.S32(-1);
        out.String(Variable_NameById(holder, id));
    }
}

float ImageNumber(const CSprite* sprite) { return sprite != nullptr ? static_cast<float>(sprite->frameCount) : 0.0f; }

}  // namespace

// Writes the kind word and then a payload whose width depends on the kind. Undefined, unset and
// other unlisted kinds have no payload, so a reader that meets a new kind cannot skip it unless
// both sides know its width.
void Debug_WriteValue(DebugWriter& out, const RValue* value)
{
    out.U32(value->kind);
    switch (RValue_Kind(value)) {
    case VALUE_REAL: out.F64(value->real); break;
    case VALUE_BOOL: out.F64(value->real); break;
    // A null string pointer is passed on as null and does not go through the string getter.
    case VALUE_STRING: out.String(value->str != nullptr ? RValue_GetStringOrEmpty(value) : nullptr); break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_INT64:
    // The 64 bits go out as they are. For an array that is its address, which the debugger can
    // send back in an array request to get the elements.
    case VALUE_REF: out.U64(static_cast<uint64_t>(value->v64)); break;
    case VALUE_OBJECT:
        // An object goes out as its address and kind, without its members. The address can come
        // back in a struct request, and a null object has kind 0.
        out.U64(reinterpret_cast<uint64_t>(value->obj));
        out.S32(value->obj != nullptr ? value->obj->m_objectKind : 0);
        break;
    case VALUE_INT32: out.S32(value->v32); break;
    default: break;
    }
}

// Lists a struct's members by name, its own first and then those along its prototype chain. When
// members are not wanted, the reserved count is left as Placeholder wrote it and nothing follows.
void Debug_WriteStruct(DebugWriter& out, OVObjectBase* object, bool withMembers)
{
    const size_t countAt = out.Placeholder();
    if (object == nullptr || !withMembers) return;
    uint32_t count = 0;
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        // The global object can be on the chain, and its variables have a record of their own.
        // Holders of the method class are passed over too, but the walk goes on to their
        // prototypes.
        if (holder->m_pVariables == nullptr || holder == g_pGlobalObject || IsMethodHolder(holder)) continue;
        holder->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
            if (RValue_Kind(cell) == VALUE_UNSET) return;
            out.String(Variable_NameById(holder, id));
            // The name is looked up on the holder that has the cell, while the value is read on
            // the struct the request named.
            WriteMember(out, object, id, cell);
            ++count;
        });
    }
    out.Patch(countAt, count);
}

// Lists variables by bare id, with neither names nor a base. The break state and the call stack
// use it for locals.
void Debug_WriteObjectVariables(DebugWriter& out, OVObjectBase* object, bool withVariables)
{
    const size_t countAt = out.Placeholder();
    if (object == nullptr || !withVariables || object->m_pVariables == nullptr) return;
    uint32_t count = 0;
    object->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
        out.S32(id);
        Debug_WriteValue(out, cell);
        ++count;
    });
    out.Patch(countAt, count);
}

void Debug_WriteInstanceVariables(DebugWriter& out, CInstance* instance, bool withVariables)
{
    const size_t countAt = out.Placeholder();
    if (instance == nullptr || !withVariables || instance->m_pVariables == nullptr) return;
    uint32_t count = 0;
    instance->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
        // Unset cells are left out and not counted, which is why the count comes from the walk and
        // not from the table's size.
        if (RValue_Kind(cell) == VALUE_UNSET) return;
        WriteVariableId(out, instance, id, 0);
        Debug_WriteValue(out, cell);
        ++count;
    });
    out.Patch(countAt, count);
}

void Debug_WriteGlobals(DebugWriter& out, bool withGlobals)
{
    const size_t countAt = out.Placeholder();
    OVObjectBase* global = g_pGlobalObject;
    if (global == nullptr || !withGlobals || global->m_pVariables == nullptr) return;
    uint32_t count = 0;
    global->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
        // Ids are sent relative to the named base, so lower ones must be left out: the id just
        // below it would come out as -1, the mark for a name that follows.
        if (RValue_Kind(cell) == VALUE_UNSET || id < VARIABLE_ID_NAMED_BASE) return;
        // Globals that hold a method or a container object are left out of the list and of the
        // count.
        if (RValue_Kind(cell) == VALUE_OBJECT && cell->obj != nullptr &&
            (cell->obj->m_objectKind == OBJECT_KIND_METHOD || cell->obj->m_objectKind == OBJECT_KIND_CONTAINER))
            return;
        WriteVariableId(out, global, id, VARIABLE_ID_NAMED_BASE);
        Debug_WriteValue(out, cell);
        ++count;
    });
    out.Patch(countAt, count);
}

// Writes one instance as a fixed run of fields, ending with its own variables. Nothing marks the
// single fields, so adding, removing or widening one moves all that come after it for the reader.
// The instance must not be null.
void Debug_WriteInstance(DebugWriter& out, CInstance* instance)
{
    out.U32(static_cast<uint32_t>(instance->i_id));
    out.U32(static_cast<uint32_t>(instance->i_objectindex));
    out.F32(instance->i_x);
    out.F32(instance->i_y);
    for (float v : {instance->i_direction, instance->i_friction, instance->i_gravity, instance->i_gravitydir,
                    instance->i_hspeed, instance->i_vspeed, instance->i_speed})
        out.F32(v);
    out.F32(instance->i_xprevious);
    out.F32(instance->i_yprevious);
    out.U32(static_cast<uint32_t>(instance->i_spriteindex));
    out.F32(instance->i_imagealpha);
    out.F32(instance->i_imageangle);
    out.U32(instance->i_imageblend);
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    out.F32(instance->i_imageindex);
    out.U32(static_cast<uint32_t>(ImageNumber(sprite)));
    out.F32(instance->i_imagespeed);
    out.F32(instance->i_imagescalex);
    out.F32(instance->i_imagescaley);
    // The alarms go out without a count, so the reader relies on the fixed size of the timer
    // array.
    for (int32_t alarm : instance->timer) out.U32(static_cast<uint32_t>(alarm));

    const InstancePathRecord* path = instance->pPath;
    // An instance without a path record is written from this default one, so the same fields go
    // out in both cases.
    const InstancePathRecord none;
    const InstancePathRecord& p = path != nullptr ? *path : none;
    // Any negative index means no path and is sent as the missing mark.
    out.U32(p.i_pathindex >= 0 ? static_cast<uint32_t>(p.i_pathindex) : kDebugMissing);
    out.F32(p.i_pathposition);
    out.F32(p.i_pathpositionprevious);
    out.U32(static_cast<uint32_t>(p.i_pathend));
    out.F32(path != nullptr ? p.i_pathscale : 1.0f);  // a record made by a first write holds 0
    out.F32(p.i_pathspeed);
    out.F32(p.i_pathorientation);

    out.F32(instance->i_xstart);
    out.F32(instance->i_ystart);
    out.U32((instance->m_Instflags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    out.F32(instance->i_depth);
    out.U32((instance->m_Instflags & INSTANCE_VISIBLE) != 0 ? 1 : 0);
    out.S32(instance->i_maskindex);
    out.U32((instance->m_Instflags & INSTANCE_SOLID) != 0 ? 1 : 0);

    // The bounds are worked out lazily, so a dirty box is recomputed before it is read. This is
    // the one place where writing the record can change the instance.
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
    // The box is sent in the order 1, 3, 0, 2, not in the order of the array.
    out.F32(instance->i_bbox[1]);
    out.F32(instance->i_bbox[3]);
    out.F32(instance->i_bbox[0]);
    out.F32(instance->i_bbox[2]);

    const float sx = instance->i_imagescalex;
    const float sy = instance->i_imagescaley;
    // Size and origin are those drawn with the current scale: a sprite 32 wide at scale 2 gives
    // 64, and a negative scale gives a negative width. Without a sprite all four are 0.
    out.F32(sprite != nullptr ? static_cast<float>(sprite->width) * sx : 0.0f);
    out.F32(sprite != nullptr ? static_cast<float>(sprite->height) * sy : 0.0f);
    out.F32(sprite != nullptr ? static_cast<float>(sprite->xOrigin) * sx : 0.0f);
    out.F32(sprite != nullptr ? static_cast<float>(sprite->yOrigin) * sy : 0.0f);

    Debug_WritePhysics(out, instance);

    // The timeline fields live in the same record as the path, so a timeline needs both a record
    // and an index of 0 or more. Otherwise the index goes out as missing and the position as -1.
    // The speed depends on the record alone and is 1 without one.
    const bool timeline = path != nullptr && path->i_timelineindex >= 0;
    out.U32(timeline ? static_cast<uint32_t>(path->i_timelineindex) : kDebugMissing);
    out.U32((instance->m_Instflags & INSTANCE_TIMELINE_RUNNING) != 0 ? 1 : 0);
    out.F32(path != nullptr ? path->i_timelinespeed : 1.0f);
    out.F32(timeline ? path->i_timelineposition : -1.0f);
    out.U32((instance->m_Instflags & INSTANCE_TIMELINE_LOOPS) != 0 ? 1 : 0);

    out.F32(static_cast<float>(instance->m_layerId));
    RValue sequence;
    // The sequence goes out as an ordinary value, so an instance without one sends undefined,
    // which is just a kind word.
    if (instance->m_pSequenceInstance != nullptr)
        RValue_InitObject(&sequence, instance->m_pSequenceInstance);
    else
        RValue_InitUndefined(&sequence);
    Debug_WriteValue(out, &sequence);
    RValue_Release(&sequence);
    Debug_WriteInstanceVariables(out, instance, true);
}

void Debug_WriteInstanceList(DebugWriter& out, bool withInstances)
{
    const size_t countAt = out.Placeholder();
    if (!withInstances || g_RunWorld == nullptr) return;
    uint32_t count = 0;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        // Dead instances can still be linked in the active list, so they are passed over and not
        // counted.
        if (Instance_IsDead(instance)) continue;
        out.U32(static_cast<uint32_t>(instance->i_id));
        out.U32(static_cast<uint32_t>(instance->i_objectindex));
        ++count;
    }
    out.Patch(countAt, count);
}

void Debug_WriteDsCounts(DebugWriter& out)
{
    // The six counts carry no kind, so this order is part of the format.
    for (const DsSlotTable* table : {&g_DsLists, &g_DsStacks, &g_DsMaps, &g_DsQueues, &g_DsPriorities, &g_DsGrids})
        out.U32(static_cast<uint32_t>(table->count));
}

// Writes who a call runs on. An instance is just its id; anything else is the missing mark
// followed by a value, so the first word tells the reader which form it has. Null takes the second
// form, with undefined as the value.
void Debug_WriteSelf(DebugWriter& out, OVObjectBase* object)
{
    if (object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE) {
        out.U32(static_cast<uint32_t>(object->InstanceId()));
        return;
    }
    out.U32(kDebugMissing);
    RValue value;
    if (object != nullptr)
        RValue_InitObject(&value, object);
    else
        RValue_InitUndefined(&value);
    Debug_WriteValue(out, &value);
    RValue_Release(&value);
}

namespace {

// Guards the walk against a damaged chain of frame records.
constexpr int32_t kDebugMaxFrames = 4096;

void WriteCall(DebugWriter& out, const uint8_t* bytecode, int32_t position, OVObjectBase* self, OVObjectBase* other,
               const RValue* arguments, int32_t argumentCount, OVObjectBase* locals)
{
    out.U64(reinterpret_cast<uint64_t>(bytecode));
    out.U32(static_cast<uint32_t>(position));
    Debug_WriteSelf(out, self);
    Debug_WriteSelf(out, other);
    // Arguments that could not be located come as null and are sent as a count of 0, whatever
    // number the frame recorded.
    const int32_t n = arguments != nullptr ? argumentCount : 0;
    out.U32(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(out, &arguments[i]);
    Debug_WriteObjectVariables(out, locals, true);
}

// The calls inside one run, from its innermost: each frame record on the
// run's stack holds its caller. Records are read only while they lie inside
// the run's stack block and carry the guard; the bottom record of a run has
// no caller.
uint32_t WriteRunCalls(DebugWriter& out, const VMContext* run)
{
    const uint8_t* low = run->stackBlock;
    const uint8_t* top = VM_StackTop(run);
    const uint8_t* at = run->frameRecord;
    uint32_t count = 0;
    for (int32_t depth = 0; at != nullptr && depth < kDebugMaxFrames; ++depth) {
        // The whole record has to fit between the start of the block and its top, so the last
        // allowed start is VM_FRAME_RECORD_BYTES below the top.
        if (low == nullptr || at < low || at > top - VM_FRAME_RECORD_BYTES) break;
        const VMFrameRecord record = VM_LoadFrame(at);
        // A wrong guard means these bytes are not a frame record, and a null caller buffer marks
        // the bottom of the run. The calls written up to here still count.
        if (record.guard != VM_FRAME_GUARD || record.callerBuffer == nullptr) break;
        const RValue* arguments = nullptr;
        const int32_t argc = record.callerArgumentCount;
        // The caller's arguments are stored as a distance in bytes down from the top of the block,
        // so it must be above 0 and not reach below the start.
        if (argc > 0 && record.callerArguments > 0 && record.callerArguments <= top - low) {
            const uint8_t* first = top - record.callerArguments;
            // The arguments must end at or before the top. If an RValue takes 16 bytes, two of
            // them need 32: a distance of 64 is accepted, while 16 leaves arguments null. The
            // product is taken in 64 bits so that a damaged count cannot wrap.
            if (static_cast<int64_t>(argc) * static_cast<int64_t>(sizeof(RValue)) <= top - first)
                arguments = reinterpret_cast<const RValue*>(first);
        }
        WriteCall(out, record.callerBuffer->m_pCode, record.callerPc, record.callerSelf, record.callerOther, arguments,
                  argc, record.callerLocals);
        ++count;
        // Frame positions are distances from the top as well: with the top at 1000, a caller frame
        // of 200 is at 800. A distance of 0 passes here but points at the top itself, where no
        // record fits, so the next turn ends the walk.
        if (record.callerFrame < 0 || record.callerFrame > top - low) break;
        at = top - record.callerFrame;
    }
    return count;
}

}  // namespace

// Writes the current call's arguments and then the chain of its callers. When calls are not
// wanted, the missing mark stands where the argument count would be, so the two cases can be told
// apart.
void Debug_WriteCallStack(DebugWriter& out, bool withCalls)
{
    if (!withCalls) {
        out.U32(kDebugMissing);
        return;
    }
    const VMContext* current = g_VM.current;
    const int32_t argc = current != nullptr && current->arguments != nullptr ? current->argumentCount : 0;
    out.U32(static_cast<uint32_t>(argc));
    for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(out, &current->arguments[i]);
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    // The current call is the break record's; its callers follow, run by run.
    for (const VMContext* run = current; run != nullptr; run = run->previous) {
        // Outer runs have no other record of their innermost call, so it is written here before
        // that run's inner callers. With two callers inside the current run and one inside the run
        // before it, the count is 2 + 1 + 1 = 4.
        if (run != current) {
            WriteCall(out, run->bytecode, run->instructionPc, run->self, run->other, run->arguments,
                      run->argumentCount, run->locals);
            ++count;
        }
        count += WriteRunCalls(out, run);
    }
    out.Patch(countAt, count);
}

// Writes the parts the flags ask for: 0x1 instances, 0x2 draw state, 0x4 textures, 0x8 globals,
// 0x10 locals, 0x20 the current instance and 0x40 the call stack. Flags of 0x18 give globals and
// locals. The fields about the break itself appear only when held is true, and the reader has to
// apply the same conditions.
void Debug_WriteBreakState(DebugWriter& out, int32_t flags, bool held)
{
    if (held) {
        const VMContext* current = g_VM.current;
        if (current == nullptr) {
            // All bits set in the address place means there is no current call, and the fields
            // describing one are then left out.
            out.U64(~uint64_t{0});
        } else {
            out.U64(reinterpret_cast<uint64_t>(current->bytecode));
            out.U32(static_cast<uint32_t>(current->instructionPc));
            Debug_WriteSelf(out, current->self);
            Debug_WriteSelf(out, current->other);
            Debug_WriteObjectVariables(out, current->locals, (flags & 0x10) != 0);
            OVObjectBase* self = current->self;
            // The cast to CInstance depends on the kind test, since self may also be a struct or
            // null.
            if ((flags & 0x20) != 0 && self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE) {
                out.U32(1);
                Debug_WriteInstance(out, static_cast<CInstance*>(self));
            } else {
                out.U32(0);
            }
            Debug_WriteCallStack(out, (flags & 0x40) != 0);
        }
    }
    // Globals, structure counts and the instance list are written whether or not the program is
    // held.
    Debug_WriteGlobals(out, (flags & 0x8) != 0);
    if (held) out.String(Debug_CapturedOutput(false).c_str());
    Debug_WriteDsCounts(out);
    Debug_WriteInstanceList(out, (flags & 0x1) != 0);
    if (!held) return;
    if ((flags & 0x2) != 0)
        Debug_WriteDrawState(out);
    else
        out.U32(0);
    // Unlike the draw state, textures leave no mark when they are not wanted. The reader has to
    // remember the flags it sent to know that the error text comes next.
    if ((flags & 0x4) != 0) Debug_WriteTextureState(out);
    out.String(g_DebugLink.errorText.c_str());
}
