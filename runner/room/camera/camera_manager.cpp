/*
 * Owns every camera in a table of pointers indexed by id, and keeps quick references into it: the
 * active camera, the fallback, the last slot found and the cameras of the current room's views.
 * Cameras from room assets are made first, then MarkLoadComplete sets where run-time slots begin;
 * live rooms work on clones, which EndRoom destroys unless their room is persistent. The quick
 * references are plain pointers, so whatever frees a camera must clear them too.
 */
#include "runner/room/camera/camera_manager.h"

#include "runner/core/gc/gc.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera.h"
#include "runner/room/room.h"

// Never destroyed: its cameras live until the process ends.
namespace {

// Textured quads tile the view unless the active camera is a perspective one;
// the surface stack saves and restores cameras, and reads the room's size.
CCameraManager& CameraManager_Make()
{
    // Only the address is stored here. CameraManager_PerspectiveActive reads g_CameraManager, so
    // the hook must not be called until that reference is initialised.
    g_GfxHooks.perspectiveCamera = CameraManager_PerspectiveActive;
    g_GfxHooks.roomSize = Room_GetCurrentSize;
    RoomSurfaceView_FillGfxHooks();
    TilemapCollision_FillHooks();
    return *new CCameraManager();
}

}  // namespace

// Filling the hooks is a side effect of this initialiser. The order of initialisers across source
// files is not fixed, so another file's static initialiser must not use the manager.
CCameraManager& g_CameraManager = CameraManager_Make();
int32_t g_DefaultCameraId = -1;

CCamera* CCameraManager::CreateCamera()
{
    auto* camera = new CCamera();
    const auto capacity = static_cast<int32_t>(m_cameras.size());
    int32_t slot = -1;
    // Slots before the first run-time slot are not searched, so an empty one there is not reused
    // by this search.
    for (int32_t i = m_firstRunTimeSlot; i < capacity; ++i) {
        if (m_cameras[static_cast<size_t>(i)] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        slot = capacity;
        // Doubling relies on the table never being empty, which holds because it starts, and is
        // reset, with kInitialSlots. With all 16 slots taken the camera gets slot 16 and the table
        // grows to 32.
        m_cameras.resize(static_cast<size_t>(capacity) * 2, nullptr);
    }
    m_cameras[static_cast<size_t>(slot)] = camera;
    camera->m_id = slot;
    // This does more than speed up the next lookup: MarkLoadComplete takes the last found slot as
    // the end of the asset cameras, so a lookup that scans to another camera before it would move
    // that mark.
    m_lastFound = slot;
    return camera;
}

void CCameraManager::AddCamera(CCamera* camera, int32_t id)
{
    if (id == -1) {
        // As CreateCamera, with the caller's camera in the slot.
        CCamera* made = CreateCamera();
        // The camera made here only claims a slot; it is freed and the caller's camera takes over
        // its slot and id.
        const int32_t slot = made->m_id;
        delete made;
        m_cameras[static_cast<size_t>(slot)] = camera;
        camera->m_id = slot;
        return;
    }
    // No slot has a negative id: the camera is not kept.
    if (id < 0) {
        delete camera;
        return;
    }
    // Sized in 64 bits: an id near the top of the range must not wrap.
    const size_t slot = static_cast<size_t>(id);
    const size_t capacity = m_cameras.size();
    // With 16 slots, id 20 doubles the table to 32, while id 40 lies beyond the double and gives
    // 56.
    if (slot >= capacity) m_cameras.resize(slot >= capacity * 2 ? slot + 16 : capacity * 2, nullptr);
    // DestroyCamera finds the old camera by id, which works because a camera's id equals its slot.
    // It must run before the slot is overwritten, or the old camera would leak.
    if (m_cameras[slot] != nullptr) DestroyCamera(id);
    m_cameras[slot] = camera;
    camera->m_id = id;
}

CCamera* CCameraManager::CreateCameraFromView(const RoomView& view)
{
    CCamera* camera = CreateCamera();
    camera->SetViewX(view.viewX);
    camera->SetViewY(view.viewY);
    camera->SetViewWidth(view.viewWidth);
    camera->SetViewHeight(view.viewHeight);
    camera->m_speedX = static_cast<float>(view.speedX);
    camera->m_speedY = static_cast<float>(view.speedY);
    camera->m_borderX = static_cast<float>(view.borderX);
    camera->m_borderY = static_cast<float>(view.borderY);
    camera->m_target = view.followObject;
    // BuildOrtho takes the centre of the view, not its corner: x 100 and width 640 give 420.
    camera->BuildOrtho(view.viewX + view.viewWidth * 0.5f, view.viewY + view.viewHeight * 0.5f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id)
{
    const CCamera* source = GetCamera(id);
    if (source == nullptr) return nullptr;
    // The source pointer stays good if the table grows here, since the table holds pointers and
    // the cameras themselves do not move.
    CCamera* camera = CreateCamera();
    camera->SetViewX(source->GetViewX());
    camera->SetViewY(source->GetViewY());
    camera->SetViewWidth(source->GetViewWidth());
    camera->SetViewHeight(source->GetViewHeight());
    camera->SetViewAngle(source->GetViewAngle());
    camera->m_speedX = source->m_speedX;
    camera->m_speedY = source->m_speedY;
    camera->m_borderX = source->m_borderX;
    camera->m_borderY = source->m_borderY;
    camera->m_target = source->m_target;
    camera->SetBeginScript(source->BeginScript());
    camera->SetEndScript(source->EndScript());
    camera->SetUpdateScript(source->UpdateScript());
    float matrix[16];
    // The matrices are copied as well as the rectangle, so a source whose matrices do not follow
    // from its rectangle keeps them in the clone.
    source->GetViewMatrix(matrix);
    camera->SetViewMatrix(matrix);
    source->GetProjMatrix(matrix);
    camera->SetProjMatrix(matrix);
    // Marks the clone for EndRoom, which destroys room cameras unless they belong to a persistent
    // room.
    camera->m_roomCamera = true;
    camera->m_ofPersistentRoom = source->m_ofPersistentRoom;
    return camera;
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    const auto capacity = static_cast<int32_t>(m_cameras.size());
    auto inLastFound = [&]() -> CCamera* {
        if (m_lastFound < 0 || m_lastFound >= capacity) return nullptr;
        CCamera* camera = m_cameras[static_cast<size_t>(m_lastFound)];
        return camera != nullptr && camera->m_id == id ? camera : nullptr;
    };
    if (CCamera* camera = inLastFound()) return camera;
    // These entries are dereferenced before the table is searched, so none may point to a freed
    // camera. A hit here leaves the last found slot as it was.
    for (CCamera* camera : m_roomViews)
        if (camera != nullptr && camera->m_id == id) return camera;
    if (id == -1) return nullptr;
    const int32_t slot = FindIndex(id);
    return slot < 0 ? nullptr : m_cameras[static_cast<size_t>(slot)];
}

int32_t CCameraManager::FindIndex(int32_t id)
{
    if (id == -1) return -1;
    const auto capacity = static_cast<int32_t>(m_cameras.size());
    if (m_lastFound >= 0 && m_lastFound < capacity) {
        const CCamera* camera = m_cameras[static_cast<size_t>(m_lastFound)];
        if (camera != nullptr && camera->m_id == id) return m_lastFound;
    }
    // Starts at 0, not at the first run-time slot, because asset cameras are looked up by id too,
    // as when a room clones them.
    for (int32_t i = 0; i < capacity; ++i) {
        const CCamera* camera = m_cameras[static_cast<size_t>(i)];
        if (camera != nullptr && camera->m_id == id) {
            m_lastFound = i;
            return i;
        }
    }
    return -1;
}

// Frees the camera and empties its slot, nothing more: the caller must clear the other references
// to it, as DestroyCamera and Reset do.
void CCameraManager::Release(int32_t slot)
{
    CCamera* camera = m_cameras[static_cast<size_t>(slot)];
    m_cameras[static_cast<size_t>(slot)] = nullptr;
    delete camera;
}

void CCameraManager::DestroyCamera(int32_t id)
{
    const int32_t slot = FindIndex(id);
    if (slot < 0) return;
    CCamera* camera = m_cameras[static_cast<size_t>(slot)];
    if (camera == m_active) m_active = nullptr;
    if (camera == m_fallback) m_fallback = nullptr;
    // Needs the id, so it must come before the camera is freed.
    GR_Surface_ForgetCamera(camera->GetId());
    // A view list entry must not outlive its camera even before the refresh.
    for (CCamera*& entry : m_roomViews)
        if (entry == camera) entry = nullptr;
    Release(slot);
    if (m_lastFound == slot) m_lastFound = -1;
    // Runs after the slot is empty so that the lookups cannot find the destroyed camera again. It
    // does nothing when there is no current room, which is why the entries were cleared above.
    RefreshRoomViews();
}

// The fallback takes an ordinary table slot and is separate from g_DefaultCameraId. Once
// destroyed, it is made again on the next call.
CCamera* CCameraManager::GetDefaultCamera()
{
    if (m_fallback == nullptr) m_fallback = CreateCamera();
    return m_fallback;
}

void CCameraManager::RefreshRoomViews()
{
    const CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    const int32_t defaultSlot = FindIndex(g_DefaultCameraId);
    m_roomViews[0] = defaultSlot < 0 ? nullptr : m_cameras[static_cast<size_t>(defaultSlot)];
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const int32_t slot = FindIndex(room->m_Views[i].cameraId);
        // Entry 0 is the default camera, so view 3 is entry 4. An id that no camera has gives a
        // null entry.
        m_roomViews[1 + i] = slot < 0 ? nullptr : m_cameras[static_cast<size_t>(slot)];
    }
}

void CCameraManager::StartRoom()
{
    // A second call keeps the existing instance and only refreshes the view list. The member and
    // g_CameraScriptInstance are set and cleared together.
    if (m_scriptRunner == nullptr) {
        m_scriptRunner = new CInstance(0.0f, 0.0f, 0, g_ObjectCount, false);
        g_CameraScriptInstance = m_scriptRunner;
    }
    RefreshRoomViews();
}

void CCameraManager::EndRoom()
{
    // Left to the collector.
    m_scriptRunner = nullptr;
    g_CameraScriptInstance = nullptr;
    const auto capacity = static_cast<int32_t>(m_cameras.size());
    for (int32_t i = m_firstRunTimeSlot; i < capacity; ++i) {
        const CCamera* camera = m_cameras[static_cast<size_t>(i)];
        // Room_EndCameras must mark a persistent room's cameras before this loop. Destroying a
        // camera empties its slot without resizing the table, so the capacity read above stays
        // right.
        if (camera != nullptr && camera->m_roomCamera && !camera->m_ofPersistentRoom) DestroyCamera(camera->m_id);
    }
    // Each DestroyCamera above may have filled the list again from the room that is ending, so it
    // is cleared last.
    for (CCamera*& entry : m_roomViews) entry = nullptr;
}

void CCameraManager::Reset()
{
    // Calls Release directly, as every reference that DestroyCamera would look for is cleared
    // below.
    for (size_t i = 0; i < m_cameras.size(); ++i)
        if (m_cameras[i] != nullptr) Release(static_cast<int32_t>(i));
    for (CCamera*& entry : m_roomViews) entry = nullptr;
    m_active = nullptr;
    m_scriptRunner = nullptr;
    g_CameraScriptInstance = nullptr;
    m_fallback = nullptr;
    m_lastFound = -1;
    // Lets the next game data fill the table from slot 0.
    m_firstRunTimeSlot = 0;
    m_cameras.assign(static_cast<size_t>(kInitialSlots), nullptr);
    m_cameras.shrink_to_fit();
}

int32_t CCameraManager::Count() const
{
    int32_t count = 0;
    for (const CCamera* camera : m_cameras) count += camera != nullptr ? 1 : 0;
    return count;
}

// Called after MarkLoadComplete, so with asset cameras in slots 0 to 2 the default camera gets
// slot 3. Only its id is kept, and users look it up.
void Room_CreateDefaultCamera() { g_DefaultCameraId = g_CameraManager.CreateCamera()->GetId(); }
