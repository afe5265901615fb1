/*
 * Writes an instance to a stream as one flat record and reads it back into an instance that
 * already exists. The fields carry no names or tags, so the two functions must handle the same
 * fields in the same order and with the same types; a change to one needs the matching change in
 * the other. Only the path block, behind a 0 or 1 marker, and the variables, behind a count, vary
 * in length. Loading binds the object early and then lays the saved values over what the binding
 * set.
 */
#include "runner/instance/instance_saved.h"

#include <algorithm>
#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_stream.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"

namespace {

// The instance's cell of a variable id: its fixed slot when it has slots,
// else the map's cell (none when missing).
RValue* SavedCell(CInstance* instance, int32_t id, RValue* mapCell)
{
    // With slots the map's cell is ignored and the id is the index: with 8 slots, id 7 gives the
    // last one, while 8 or -1 gives null.
    if (instance->m_pSlots != nullptr) return id >= 0 && id < instance->m_slotCount ? &instance->m_pSlots[id] : nullptr;
    return mapCell;
}

}  // namespace

void Instance_SaveState(CInstance* instance, ValueStream* buffer)
{
    // Brings an outdated box up to date before the flags and the box are written, since loading
    // takes the four sides as they stand in the record.
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
    buffer->WriteS32(instance->i_id);
    buffer->WriteU32(instance->m_Instflags);
    buffer->WriteS32(instance->i_objectindex);
    buffer->WriteS32(instance->i_spriteindex);
    for (const float value : {instance->i_imageindex, instance->i_imagespeed, instance->i_imagescalex,
                              instance->i_imagescaley, instance->i_imageangle, instance->i_imagealpha})
        buffer->WriteF32(value);
    buffer->WriteU32(instance->i_imageblend);
    buffer->WriteS32(instance->i_maskindex);
    buffer->WriteF32(instance->i_depth);
    for (const float value :
         {instance->i_x, instance->i_y, instance->i_xstart, instance->i_ystart, instance->i_xprevious,
          instance->i_yprevious, instance->i_direction, instance->i_speed, instance->i_friction, instance->i_gravitydir,
          instance->i_gravity, instance->i_hspeed, instance->i_vspeed})
        buffer->WriteF32(value);
    // Left, right, top, bottom.
    for (const int32_t side : {0, 2, 1, 3}) buffer->WriteF32(instance->i_bbox[side]);
    buffer->WriteS32((instance->m_Instflags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    // The number of alarms is not written, so the reader relies on its timer array having the same
    // length.
    for (const int32_t alarm : instance->timer) buffer->WriteS32(alarm);
    const InstancePathRecord* path = instance->pPath;
    // The marker tells the reader whether the path and timeline fields follow; after a 0 the layer
    // id comes next.
    buffer->WriteS32(path != nullptr ? 1 : 0);
    if (path != nullptr) {
        buffer->WriteS32(path->i_pathindex);
        for (const float value : {path->i_pathposition, path->i_pathpositionprevious, path->i_pathspeed,
                                  path->i_pathscale, path->i_pathorientation})
            buffer->WriteF32(value);
        buffer->WriteS32(path->i_pathend);
        buffer->WriteF32(path->i_pathxstart);
        buffer->WriteF32(path->i_pathystart);
        buffer->WriteS32(path->i_timelineindex);
        for (const float value : {path->i_timelineprevposition, path->i_timelineposition, path->i_timelinespeed})
            buffer->WriteF32(value);
    }
    buffer->WriteS32(instance->m_layerId);
    const VariableMap* variables = instance->m_pVariables;
    buffer->WriteS32(variables != nullptr ? variables->Count() : 0);
    if (variables == nullptr) return;
    // Each id counted above must be followed by exactly one value. An id without a slot is
    // therefore written as undefined rather than skipped, which would shift everything after it.
    variables->ForEach([&](int32_t id, RValue* cell) {
        buffer->WriteS32(id);
        RValue undefined;
        RValue_InitUndefined(&undefined);
        const RValue* value = SavedCell(instance, id, cell);
        RValue_WriteToBuffer(value != nullptr ? value : &undefined, buffer);
    });
}

void Instance_LoadState(CInstance* instance, ValueStream* buffer, bool joinLists)
{
    instance->i_id = buffer->ReadS32();
    const uint32_t flags = buffer->ReadU32();
    // The on-layer flag stays as the built instance has it, because it describes that instance's
    // present place and not the saved one's. The other flags come from the record.
    instance->m_Instflags = (flags & ~INSTANCE_ON_LAYER) | (instance->m_Instflags & INSTANCE_ON_LAYER);
    // Binding applies the object's visible and solid settings over the saved flags.
    Instance_SetObjectIndex(instance, buffer->ReadS32(), joinLists && (flags & INSTANCE_DEACTIVATED) == 0);
    instance->i_lastImageNumber = -1.0f;
    // Sprite, mask and depth are read after the binding, which sets all three from the object;
    // read earlier, the saved values would be lost.
    instance->i_spriteindex = buffer->ReadS32();
    for (float* field : {&instance->i_imageindex, &instance->i_imagespeed, &instance->i_imagescalex,
                         &instance->i_imagescaley, &instance->i_imageangle, &instance->i_imagealpha})
        *field = buffer->ReadF32();
    instance->i_imageblend = buffer->ReadU32();
    instance->i_maskindex = buffer->ReadS32();
    instance->i_depth = buffer->ReadF32();
    for (float* field : {&instance->i_x, &instance->i_y, &instance->i_xstart, &instance->i_ystart,
                         &instance->i_xprevious, &instance->i_yprevious, &instance->i_direction, &instance->i_speed,
                         &instance->i_friction, &instance->i_gravitydir, &instance->i_gravity, &instance->i_hspeed,
                         &instance->i_vspeed})
        *field = buffer->ReadF32();
    // Sides arrive as left, right, top, bottom but are stored as left, top, right, bottom: 10, 30,
    // 20, 40 in the stream becomes the box 10, 20, 30, 40.
    for (const int32_t side : {0, 2, 1, 3}) instance->i_bbox[side] = buffer->ReadF32();
    // The persistent flag has its own field because binding replaces the one in the flag word with
    // the object's setting.
    if (buffer->ReadS32() != 0)
        instance->m_Instflags |= INSTANCE_PERSISTENT;
    else
        instance->m_Instflags &= ~INSTANCE_PERSISTENT;
    for (int32_t& alarm : instance->timer) alarm = buffer->ReadS32();
    // On a 0 the instance keeps whatever path record it already has.
    if (buffer->ReadS32() != 0) {
        InstancePathRecord* path = instance->Path();
        path->i_pathindex = buffer->ReadS32();
        path->i_pathposition = std::clamp(buffer->ReadF32(), 0.0f, 1.0f);
        path->i_pathpositionprevious = std::clamp(buffer->ReadF32(), 0.0f, 1.0f);
        path->i_pathspeed = buffer->ReadF32();
        path->i_pathscale = buffer->ReadF32();
        path->i_pathorientation = buffer->ReadF32();
        path->i_pathend = buffer->ReadS32();
        path->i_pathxstart = buffer->ReadF32();
        path->i_pathystart = buffer->ReadF32();
        path->i_timelineindex = buffer->ReadS32();
        path->i_timelineprevposition = buffer->ReadF32();
        path->i_timelineposition = buffer->ReadF32();
        path->i_timelinespeed = buffer->ReadF32();
    }
    instance->m_layerId = buffer->ReadS32();
    const int32_t count = buffer->ReadS32();
    // Another id needs 4 bytes, so a stream that ends after the third of five variables stops the
    // loop there. A zero or negative count reads nothing.
    for (int32_t i = 0; i < count && buffer->BytesLeft() >= 4; ++i) {
        const int32_t id = buffer->ReadS32();
        RValue* cell = nullptr;
        if (instance->m_pSlots != nullptr)
            cell = id >= 0 && id < instance->m_slotCount ? &instance->m_pSlots[id] : nullptr;
        else
            cell = OVObjectBase_GetOrCreateVar(instance, id);
        // Takes the value of an id that has no slot: it must still be read so that the stream
        // stands at the next id, and is then released.
        RValue discarded;
        RValue_InitUndefined(&discarded);
        // The cell may already hold a value, which is let go before the saved one is read into it.
        if (cell != nullptr) RValue_Release(cell);
        RValue_ReadFromBuffer(cell != nullptr ? cell : &discarded, buffer);
        if (cell == nullptr) RValue_Release(&discarded);
    }
}
