/*
 * Writes a room's state to a value stream and rebuilds it from one. The write and read helpers
 * come in pairs that must keep the same fields, types and order, since a change on one side alone
 * shifts everything after it. Variable lists are preceded by a count, which the reading side tests
 * against the bytes left before it creates anything. Layers are restored before instances, because
 * the instances of the current room are put on them.
 */
#include "runner/room/room_saved.h"

#include <cstdint>
#include <string>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_stream.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_saved.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_saved.h"
#include "runner/room/room.h"

namespace {

// An absent text travels as the one-byte text 0x04.
constexpr const char* kAbsentText = "\x04";

// A bool takes a full 32-bit value in the record; on reading, anything but 0 is true.
void WriteBool(ValueStream* buffer, bool value) { buffer->WriteS32(value ? 1 : 0); }
bool ReadBool(ValueStream* buffer) { return buffer->ReadS32() != 0; }

void WriteBackground(ValueStream* buffer, const RoomBackground& background)
{
    WriteBool(buffer, background.visible);
    WriteBool(buffer, background.foreground);
    buffer->WriteS32(background.backgroundIndex);
    buffer->WriteF32(background.x);
    buffer->WriteF32(background.y);
    WriteBool(buffer, background.tileHorizontally);
    WriteBool(buffer, background.tileVertically);
    buffer->WriteF32(background.horizontalSpeed);
    buffer->WriteF32(background.verticalSpeed);
    buffer->WriteF32(background.xScale);
    buffer->WriteF32(background.yScale);
    // The cast to signed and the one back in ReadBackground keep all 32 bits: 0xFFFFFFFF travels
    // as -1 and returns unchanged.
    buffer->WriteS32(static_cast<int32_t>(background.blend));
    buffer->WriteF32(background.alpha);
}

void ReadBackground(ValueStream* buffer, RoomBackground* background)
{
    background->visible = ReadBool(buffer);
    background->foreground = ReadBool(buffer);
    background->backgroundIndex = buffer->ReadS32();
    background->x = buffer->ReadF32();
    background->y = buffer->ReadF32();
    background->tileHorizontally = ReadBool(buffer);
    background->tileVertically = ReadBool(buffer);
    background->horizontalSpeed = buffer->ReadF32();
    background->verticalSpeed = buffer->ReadF32();
    background->xScale = buffer->ReadF32();
    background->yScale = buffer->ReadF32();
    background->blend = static_cast<uint32_t>(buffer->ReadS32());
    background->alpha = buffer->ReadF32();
}

void WriteView(ValueStream* buffer, const RoomView& view)
{
    WriteBool(buffer, view.visible);
    // The view rectangle travels as whole numbers, cut toward zero.
    for (const float value : {view.viewX, view.viewY, view.viewWidth, view.viewHeight})
        buffer->WriteS32(Real_TruncateToInt32(value));
    for (const int32_t value : {view.portX, view.portY, view.portWidth, view.portHeight}) buffer->WriteS32(value);
    buffer->WriteF32(view.angle);
    for (const int32_t value :
         {view.borderX, view.borderY, view.speedX, view.speedY, view.followObject, view.surfaceId, view.cameraId})
        buffer->WriteS32(value);
}

// Mirrors WriteView. Fractions of the view rectangle are not restored: an x of 12.75 comes back as
// 12, and -3.5 as -3.
void ReadView(ValueStream* buffer, RoomView* view)
{
    view->visible = ReadBool(buffer);
    // The order of the pointers in these lists is the order of the values in the record and must
    // follow the lists in WriteView.
    for (float* field : {&view->viewX, &view->viewY, &view->viewWidth, &view->viewHeight})
        *field = static_cast<float>(buffer->ReadS32());
    for (int32_t* field : {&view->portX, &view->portY, &view->portWidth, &view->portHeight})
        *field = buffer->ReadS32();
    view->angle = buffer->ReadF32();
    for (int32_t* field : {&view->borderX, &view->borderY, &view->speedX, &view->speedY, &view->followObject,
                           &view->surfaceId, &view->cameraId})
        *field = buffer->ReadS32();
}

// Writes fourteen values of 4 bytes, which gives the 56 bytes Room_DeserializeState uses to test
// the tile count. Adding a field means changing ReadTile and that number too.
void WriteTile(ValueStream* buffer, const RoomTile& tile)
{
    buffer->WriteF32(tile.x);
    buffer->WriteF32(tile.y);
    for (const int32_t value : {tile.backgroundIndex, tile.sourceLeft, tile.sourceTop, tile.width, tile.height})
        buffer->WriteS32(value);
    buffer->WriteF32(tile.depth);
    buffer->WriteS32(tile.id);
    buffer->WriteF32(tile.xScale);
    buffer->WriteF32(tile.yScale);
    buffer->WriteS32(static_cast<int32_t>(tile.blend));
    buffer->WriteF32(tile.alpha);
    WriteBool(buffer, tile.visible);
}

RoomTile ReadTile(ValueStream* buffer)
{
    RoomTile tile;
    tile.x = buffer->ReadF32();
    tile.y = buffer->ReadF32();
    for (int32_t* field : {&tile.backgroundIndex, &tile.sourceLeft, &tile.sourceTop, &tile.width, &tile.height})
        *field = buffer->ReadS32();
    tile.depth = buffer->ReadF32();
    tile.id = buffer->ReadS32();
    tile.xScale = buffer->ReadF32();
    tile.yScale = buffer->ReadF32();
    tile.blend = static_cast<uint32_t>(buffer->ReadS32());
    tile.alpha = buffer->ReadF32();
    tile.visible = ReadBool(buffer);
    return tile;
}

// The count comes from the list, but the records come from following its links. The two must
// agree, because ReadInstances reads exactly as many records as the count says.
void WriteInstances(ValueStream* buffer, const RoomInstanceList& list)
{
    buffer->WriteS32(list.count);
    for (CInstance* instance = list.first; instance != nullptr; instance = instance->m_pNext)
        Instance_SaveState(instance, buffer);
}

// A count read from the buffer, refused (0) when the rest of the buffer
// could not hold that many records of at least minimumBytes each.
int32_t ReadCount(ValueStream* buffer, size_t minimumBytes)
{
    const int32_t count = buffer->ReadS32();
    // The negative test comes first, since the cast would turn -1 into a huge value. Dividing the
    // bytes left, rather than multiplying the count, cannot overflow: with 400 bytes left and 184
    // per record, a count of 2 passes and 3 is refused.
    if (count < 0 || static_cast<size_t>(count) > buffer->BytesLeft() / minimumBytes) {
        if (count != 0) g_DebugConsole->Output("Saved room record holds a count of %d that does not fit\n", count);
        return 0;
    }
    return count;
}

// Called once for each of the two instance lists, in the order they were written. The record does
// not say which list it belongs to; the caller passes that as deactivated.
void ReadInstances(CRoom* room, ValueStream* buffer, bool isCurrent, bool deactivated)
{
    // An instance record is at least 184 bytes.
    const int32_t count = ReadCount(buffer, 184);
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(0.0f, 0.0f, 0, g_ObjectCount, false);
        // The saved state is loaded before the instance is filed anywhere, so the id map and the
        // layer work with its restored values and not those of the constructor.
        Instance_LoadState(instance, buffer, isCurrent);
        // Registers the instance as a root, so the garbage collector does not take it for
        // unreachable.
        GC_AddRoot(instance);
        if (deactivated) {
            // The flag and the list must agree, so both are set together.
            instance->m_Instflags |= INSTANCE_IN_DEACTIVATED_LIST;
            room->m_Deactive.Append(instance);
        } else {
            room->m_Active.Append(instance);
        }
        // Instances of a room that is not current stay out of the id map. In the current room,
        // deactivated ones can be found by id but are not put on a layer.
        if (isCurrent) {
            InstanceIdMap_Insert(instance);
            if (!deactivated) Layer_AddInstance(room, instance);
        }
    }
}

}  // namespace

// The physics test precedes the first write, so a refusal leaves the buffer as it was. The order
// of the writes below is the record format that Room_DeserializeState follows.
bool Room_SerializeState(CRoom* room, ValueStream* buffer)
{
    if (room->m_pPhysicsWorld != nullptr) {
        Error_Show("ERROR: game_save unavailable for rooms using physics");
        return false;
    }
    // The marker keeps a missing caption apart from an empty one, which is written as an empty
    // text. The creation code name below is treated the same way.
    buffer->WriteString(room->m_hasCaption ? room->m_caption.c_str() : kAbsentText);
    buffer->WriteS32(room->m_width);
    buffer->WriteS32(room->m_height);
    buffer->WriteS32(room->m_speed);
    WriteBool(buffer, room->m_persistent);
    buffer->WriteU32(room->m_colour);
    WriteBool(buffer, room->m_showColour);
    buffer->WriteString(room->m_hasCreationCodeName ? room->m_creationCodeName.c_str() : kAbsentText);
    // Backgrounds and views are written without a count, so the number a room holds is itself part
    // of the format.
    for (const RoomBackground& background : room->m_Backgrounds) WriteBackground(buffer, background);
    WriteBool(buffer, room->m_enableViews);
    for (const RoomView& view : room->m_Views) WriteView(buffer, view);
    buffer->WriteS32(static_cast<int32_t>(room->m_Tiles.size()));
    for (const RoomTile& tile : room->m_Tiles) WriteTile(buffer, tile);
    // As with instances, the stored count has to match the number of layers reached through the
    // links.
    buffer->WriteS32(room->m_Layers.count);
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
        Layer_WriteToBuffer(layer, buffer);
    // Active instances come first and deactivated ones second; the reader tells them apart by this
    // order alone.
    WriteInstances(buffer, room->m_Active);
    WriteInstances(buffer, room->m_Deactive);
    return true;
}

// Overwrites the settings in place but appends layers and instances to what the room already
// holds, which is why it expects a new room.
void Room_DeserializeState(CRoom* room, ValueStream* buffer, bool isCurrent)
{
    room->m_caption = buffer->ReadString();
    room->m_hasCaption = true;
    room->m_width = buffer->ReadS32();
    room->m_height = buffer->ReadS32();
    room->m_speed = buffer->ReadS32();
    room->m_persistent = ReadBool(buffer);
    room->m_colour = buffer->ReadU32();
    room->m_showColour = ReadBool(buffer);
    // The creation code itself is the room asset's; only its name travels.
    room->m_creationCodeName = buffer->ReadString();
    room->m_hasCreationCodeName = true;
    for (RoomBackground& background : room->m_Backgrounds) ReadBackground(buffer, &background);
    room->m_enableViews = ReadBool(buffer);
    for (RoomView& view : room->m_Views) ReadView(buffer, &view);
    // A legacy tile record is 56 bytes.
    const int32_t tiles = ReadCount(buffer, 56);
    // Tiles already in the room are dropped, so the saved ones replace them. The reserve cannot
    // ask for more tiles than the buffer has bytes for, as ReadCount has limited the number.
    room->m_Tiles.clear();
    room->m_Tiles.reserve(static_cast<size_t>(tiles));
    for (int32_t i = 0; i < tiles; ++i) room->m_Tiles.push_back(ReadTile(buffer));
    // Four bytes is only a lower bound for a layer, so this stops absurd counts rather than exact
    // misfits: with 40 bytes left, up to 10 layers pass.
    const int32_t layers = ReadCount(buffer, 4);
    for (int32_t i = 0; i < layers; ++i) Layer_ReadFromBuffer(room, buffer);
    // Must follow the layers, because Layer_AddInstance files each active instance of the current
    // room on one of them, by depth.
    ReadInstances(room, buffer, isCurrent, false);
    ReadInstances(room, buffer, isCurrent, true);
}
