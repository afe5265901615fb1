// A camera's step: its update script, or following its target inside the
// room within its borders and speed limits; and its begin and end scripts.
#include <cmath>

#include "runner/core/error/error_context.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/script/script.h"

namespace {

// Ids from INSTANCE_FIRST_ID up name one instance; lower values are object indices, for which the
// first live instance in the object's list is taken. Null when there is no such live instance.
CInstance* CameraFollow_FindTarget(int32_t target)
{
    if (target >= INSTANCE_FIRST_ID) {
        CInstance* instance = Instance_FindById(target);
        return instance != nullptr && Instance_IsLive(instance) ? instance : nullptr;
    }
    const CObjectDef* object = Object_Get(target);
    if (object == nullptr) return nullptr;
    for (auto* node = object->m_ownInstances.head; node != nullptr; node = node->next)
        if (Instance_IsLive(node->element)) return node->element;
    return nullptr;
}

// The new position on one axis: the target may come within border of the
// edges before the rectangle moves; a border of half the size or more centres it.
float CameraFollow_Axis(float position, float size, float border, float target)
{
    // Tested first because with so wide a border the two edge tests below would overlap.
    // Otherwise, with position 0, size 640 and border 100, a target at 600 moves the view to 60,
    // and one at 300 leaves it.
    if (2.0f * border >= size) return target - size * 0.5f;
    if (position > target - border) return target - border;
    if (target + border > position + size) return target + border - size;
    return position;
}

// A view larger than the room ends at a negative position.
float CameraFollow_KeepInRoom(float position, float size, bool hasRoom, int32_t roomSize)
{
    position = std::fmax(0.0f, position);
    // The far edge is applied last and so wins over the near one: size 640 at 500 in a room of
    // 1000 goes to 360, and in a room of 500 it ends at -140.
    if (hasRoom && position + size > static_cast<float>(roomSize)) position = static_cast<float>(roomSize) - size;
    return position;
}

float CameraFollow_LimitSpeed(float from, float to, float speed)
{
    // A negative speed means no limit, and 0 never moves. From 100 towards 180 at speed 5 the
    // result is 105; a remaining distance within the speed is covered at once.
    if (speed < 0.0f) return to;
    if (from > to && from - to > speed) return from - speed;
    if (to > from && to - from > speed) return from + speed;
    return to;
}

}  // namespace

// Returns false only for script index -1. True tells Update that the script replaces following,
// even when there is no runner and an indexed script was not executed.
bool CCamera::RunScript(const RValue* script)
{
    // Puts the event's object back on every return, including the early one; the camera's id
    // stands in its place while the script runs.
    struct EventObjectScope {
        int32_t saved = g_CurrentEvent.object;
        ~EventObjectScope() { g_CurrentEvent.object = saved; }
    } scope;
    g_CurrentEvent.object = m_id;
    CInstance* runner = g_CameraManager.ScriptRunner();
    RValue result;
    RValue_InitUndefined(&result);
    if (RValue_Kind(script) == VALUE_OBJECT) {
        Method_CallValue(runner, &result, script, 0, nullptr);
    } else {
        const auto index = Real_TruncateToInt32(RValue_ToReal(script));
        if (index == -1) return false;
        if (runner != nullptr) Script_Execute(index, runner, runner, 0, &result, nullptr);
    }
    // A script may return a value that holds a reference, so the result has to be released.
    RValue_Release(&result);
    return true;
}

// Moves the view towards the target and builds its matrices; false, with nothing changed, when no
// live target exists.
bool CCamera::Follow()
{
    CInstance* target = CameraFollow_FindTarget(m_target);
    if (target == nullptr) return false;
    const float hw = m_viewWidth * 0.5f;
    const float hh = m_viewHeight * 0.5f;
    if ((target->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(target, true);
    // Floored so that movement within one whole unit does not shift the view: 10.9 counts as 10,
    // and -0.5 as -1.
    const float tx = std::floor(target->i_x);
    const float ty = std::floor(target->i_y);
    float nx = CameraFollow_Axis(m_viewX, m_viewWidth, m_borderX, tx);
    float ny = CameraFollow_Axis(m_viewY, m_viewHeight, m_borderY, ty);
    const CRoom* room = g_RunRoom;
    nx = CameraFollow_KeepInRoom(nx, m_viewWidth, room != nullptr, room != nullptr ? room->m_width : 0);
    ny = CameraFollow_KeepInRoom(ny, m_viewHeight, room != nullptr, room != nullptr ? room->m_height : 0);
    // The limit comes after the room bounds and measures from the old position, so the fields must
    // not be written before this. A view starting outside the room may need several updates to get
    // inside.
    nx = CameraFollow_LimitSpeed(m_viewX, nx, m_speedX);
    ny = CameraFollow_LimitSpeed(m_viewY, ny, m_speedY);
    m_viewX = nx;
    m_viewY = ny;
    // An orthographic projection has 0 in this element because w does not depend on depth; a
    // perspective one does not. The camera so keeps its kind of projection as it moves.
    if (m_projection[11] == 0.0f)
        BuildOrtho(nx + hw, ny + hh);
    else
        BuildPerspective(nx + hw, ny + hh);
    return true;
}

// Tries the update script first, then following. A successful Follow has already built the
// matrices, so a pending rebuild is handled only on the other paths.
void CCamera::Update()
{
    if (RunScript(&m_updateScript)) {
        if (m_needsRebuild) Rebuild();
        return;
    }
    if (m_target >= 0 && Follow()) return;
    if (m_needsRebuild) Rebuild();
}
