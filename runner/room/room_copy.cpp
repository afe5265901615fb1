// Building a room from another: a live room from its asset at room start
// (with an instance for every placed record), or a new room of the table.
#include <cmath>

#include "runner/core/error/error_context.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/camera/room_cameras.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/code.h"

CRoom::~CRoom()
{
    // The Clean Up events run with this room as the current one.
    CRoom* const previous = g_RunRoom;
    g_RunRoom = this;
    for (RoomInstanceList* list : {&m_Active, &m_Deactive}) {
        for (CInstance* instance = list->first; instance != nullptr;) {
            CInstance* next = instance->m_pNext;
            // Deactivated instances are those of the second list here.
            const uint32_t skip =
                INSTANCE_DESTROYED | INSTANCE_PERSISTENT | (list == &m_Active ? INSTANCE_DEACTIVATED : 0u);
            if ((instance->m_Instflags & skip) == 0) {
                instance->m_Instflags |= INSTANCE_DESTROYING;
                Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
            }
            instance = next;
        }
    }
    // Carried instances travel on to the next room.
    for (int32_t i = 0; i < Run_CarriedCount(); ++i) RemoveCarriedInstance(Run_CarriedInstance(i));
    Clear();
    if (m_pPhysicsWorld != nullptr) Room_DestroyPhysicsWorld(this);
    // A room never stays current once it is gone.
    g_RunRoom = previous == this ? nullptr : previous;
}

void CRoom::Clear()
{
    m_pRecords.reset();
    m_caption.clear();
    m_hasCaption = false;
    m_creationCodeName.clear();
    m_hasCreationCodeName = false;
    m_width = 640;
    m_height = 480;
    m_speed = 30;
    m_persistent = false;
    m_colour = 0xC0C0C0;
    m_showColour = true;
    m_physicsWorldEnabled = false;
    for (RoomBackground& background : m_Backgrounds) background = RoomBackground{};
    m_enableViews = false;
    m_clearDisplayBuffer = false;
    for (RoomView& view : m_Views) {
        const int32_t surface = view.surfaceId;
        view = RoomView{};
        view.surfaceId = surface;
    }
    RemoveAllInstances();
    m_CreationOrder.clear();
    m_Tiles.clear();
    Room_ClearLayers(this);
    m_SequenceElementIds.clear();
    // The index is built anew from whatever room is current.
    if (g_CollisionTree != nullptr) CollisionTree_Rebuild(true);
}

void CRoom::CopyFrom(const CRoom* source, bool clearFirst, bool makeInstances)
{
    if (clearFirst) Clear();
    if (source == nullptr) return;
    m_caption = source->m_caption;
    m_hasCaption = source->m_hasCaption;
    m_width = source->m_width;
    m_height = source->m_height;
    m_speed = source->m_speed;
    m_persistent = source->m_persistent;
    m_colour = source->m_colour;
    m_showColour = source->m_showColour;
    m_creationCodeName = source->m_creationCodeName;
    m_hasCreationCodeName = source->m_hasCreationCodeName;
    m_pCreationCode = source->m_pCreationCode;
    m_physicsWorldEnabled = source->m_physicsWorldEnabled;
    m_gravityX = source->m_gravityX;
    m_gravityY = source->m_gravityY;
    m_pixelsToMetres = source->m_pixelsToMetres;
    m_recordVersion = source->m_recordVersion;
    for (int i = 0; i < kRoomBackgroundCount; ++i) m_Backgrounds[i] = source->m_Backgrounds[i];
    m_enableViews = source->m_enableViews;
    m_clearViewportBackground = source->m_clearViewportBackground;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    for (int i = 0; i < kRoomViewCount; ++i) {
        const int32_t surface = m_Views[i].surfaceId;
        m_Views[i] = source->m_Views[i];
        m_Views[i].surfaceId = surface;
        // A live room moves cameras of its own, never the asset's.
        m_Views[i].cameraId = Room_CloneCamera(source->m_Views[i].cameraId);
    }
    if (source->m_pPhysicsWorld != nullptr) Room_CopyPhysicsWorld(this, source);
    Room_CopyLayers(this, source);

    // A run-time room owns its records; any other copy shares the source's.
    if (m_isRunTimeRoom && source->m_pRecords != nullptr)
        m_pRecords = std::make_shared<RoomRecords>(*source->m_pRecords);
    else
        m_pRecords = source->m_pRecords;

    if (makeInstances && m_pRecords != nullptr) {
        m_Tiles.clear();
        for (const RoomTileRecord& record : m_pRecords->tiles) {
            RoomTile tile;
            tile.x = static_cast<float>(record.x);
            tile.y = static_cast<float>(record.y);
            tile.backgroundIndex = record.backgroundIndex;
            tile.sourceLeft = record.sourceLeft;
            tile.sourceTop = record.sourceTop;
            tile.width = record.width;
            tile.height = record.height;
            tile.depth = static_cast<float>(record.depth);
            tile.id = record.id;
            tile.xScale = record.xScale;
            tile.yScale = record.yScale;
            tile.blend = record.colour & 0xFFFFFF;
            tile.alpha = static_cast<float>(record.colour >> 24) / 255.0f;
            m_Tiles.push_back(tile);
        }
        m_CreationOrder.clear();
        for (const RoomInstanceRecord& record : m_pRecords->instances) {
            if (record.objectIndex < 0 || Run_IsCarriedInstance(record.id)) continue;
            MakeInstanceFromRecord(record);
            m_CreationOrder.push_back(record.id);
        }
    } else if (!m_isRunTimeRoom) {
        m_Tiles = source->m_Tiles;
    }
}

void CRoom::MakeInstanceFromRecord(const RoomInstanceRecord& record)
{
    auto* instance =
        new CInstance(static_cast<float>(record.x), static_cast<float>(record.y), record.id, record.objectIndex, true);
    instance->m_pCreationCode = record.creationCode;
    instance->m_pPreCreationCode = record.preCreationCode;
    instance->i_imagescalex = record.xScale;
    instance->i_imagescaley = record.yScale;
    instance->i_imagespeed = record.imageSpeed;
    instance->i_imageindex = static_cast<float>(record.imageIndex);
    instance->i_imageblend = record.colour & 0xFFFFFF;
    instance->i_imagealpha = static_cast<float>(record.colour >> 24) / 255.0f;
    instance->i_imageangle = record.angle;
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    // Left set after the records are made: the instances' creation codes,
    // which run outside any event, see the last placed record's object.
    g_CurrentEvent.object = record.objectIndex;
    Instance_CreatePhysicsBody(instance, this);
    AddInstance(instance);
}

void CRoom::RemoveCarriedInstance(CInstance* instance)
{
    RoomInstanceList* list = (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0 ? &m_Deactive : &m_Active;
    // Only a member is touched: the carried list also holds instances that
    // have already left this room.
    if (!list->Contains(instance)) return;
    // Out of its object's lists until the next room takes it, but still of its object.
    CObjectDef* object = instance->m_pObject;
    RemoveInstance(instance, true, false, false);
    instance->m_pObject = object;
}

void CRoom::RunPersistentCleanUp()
{
    for (CInstance* instance = m_Active.first; instance != nullptr;) {
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_PERSISTENT) != 0)
            Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
        instance = next;
    }
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex)
{
    // Records shared with other copies of the room (the live room built from
    // this asset, a room assigned from it) are copied first: the change is
    // this room's alone.
    if (m_pRecords == nullptr)
        m_pRecords = std::make_shared<RoomRecords>();
    else if (m_pRecords.use_count() > 1)
        m_pRecords = std::make_shared<RoomRecords>(*m_pRecords);
    RoomInstanceRecord record;
    record.x = Real_TruncateToInt32(std::trunc(x));
    record.y = Real_TruncateToInt32(std::trunc(y));
    record.objectIndex = objectIndex;
    record.id = Instance_NextId();
    m_pRecords->instances.push_back(record);
    m_pRecords->hasInstanceList = true;
    return record.id;
}

void CRoom::FreeInstanceRecords()
{
    if (m_pRecords == nullptr) return;
    // Other copies of the room keep theirs.
    auto records = std::make_shared<RoomRecords>(*m_pRecords);
    records->instances.clear();
    records->hasInstanceList = false;
    m_pRecords = std::move(records);
}
