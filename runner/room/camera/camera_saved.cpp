// Cameras in saved games: one record a camera, and the camera table.
#include <cstdint>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_stream.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"

namespace {

// A script as saved: its index; -1 for a method or no script.
int32_t CameraSaved_ScriptIndex(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    // A method has no index to save, so it reads back as -1, which RunScript takes as no script.
    if (kind == VALUE_OBJECT || kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return -1;
    return Real_TruncateToInt32(RValue_ToReal(value));
}

void CameraSaved_ReadScript(ValueStream* buffer, RValue* script)
{
    // The old value may hold a reference, so it is released before the number is written over it.
    RValue_Release(script);
    RValue_InitReal(script, buffer->ReadS32());
}

}  // namespace

// Writes 112 values of 4 bytes, 448 bytes in all: the id, six matrices of 16 floats, nine floats,
// the target, three scripts and two flags. ReadState must read them in the same order, as nothing
// in the record names a field.
void CCamera::WriteState(ValueStream* buffer) const
{
    buffer->WriteS32(m_id);
    // The combined and inverse matrices are saved too, so reading needs no matrix arithmetic.
    for (const float* matrix :
         {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
        for (int32_t i = 0; i < 16; ++i) buffer->WriteF32(matrix[i]);
    for (const float value :
         {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        buffer->WriteF32(value);
    buffer->WriteS32(m_target);
    for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript})
        buffer->WriteS32(CameraSaved_ScriptIndex(script));
    buffer->WriteS32(m_is2D ? 1 : 0);
    buffer->WriteS32(m_needsRebuild ? 1 : 0);
}

// Sets the camera's own fields only. The id read here is not yet a slot: DeserializeState passes
// it to AddCamera, which puts the camera in the table.
void CCamera::ReadState(ValueStream* buffer)
{
    m_id = buffer->ReadS32();
    for (float* matrix : {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
        for (int32_t i = 0; i < 16; ++i) matrix[i] = buffer->ReadF32();
    // Goes through pointers so that the values read land in the fields; WriteState can loop over
    // copies.
    for (float* field :
         {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY, &m_angle})
        *field = buffer->ReadF32();
    m_target = buffer->ReadS32();
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) CameraSaved_ReadScript(buffer, script);
    m_is2D = buffer->ReadS32() != 0;
    m_needsRebuild = buffer->ReadS32() != 0;
}

void CCameraManager::SerializeState(ValueStream* buffer) const
{
    // Writes the capacity, not the number of cameras, so empty slots are saved as a single 0 each.
    buffer->WriteS32(static_cast<int32_t>(m_cameras.size()));
    for (const CCamera* camera : m_cameras) {
        buffer->WriteS32(camera != nullptr ? 1 : 0);
        if (camera != nullptr) camera->WriteState(buffer);
    }
}

void CCameraManager::DeserializeState(ValueStream* buffer)
{
    // DestroyCamera, unlike Release, also clears the active, fallback and view list pointers, so
    // none is left pointing to an old camera.
    for (size_t slot = 0; slot < m_cameras.size(); ++slot)
        if (m_cameras[slot] != nullptr) DestroyCamera(m_cameras[slot]->m_id);
    const int32_t count = buffer->ReadS32();
    // Each slot takes 4 bytes at least: a count the rest cannot hold reads nothing.
    if (count < 0 || static_cast<size_t>(count) > buffer->BytesLeft() / 4) return;
    for (int32_t slot = 0; slot < count; ++slot) {
        if (buffer->ReadS32() == 0) continue;
        auto* camera = new CCamera();
        camera->ReadState(buffer);
        // The camera goes to the id in its record, not to the loop's slot. AddCamera takes
        // ownership and grows the table if needed, and may free the camera, so it is not touched
        // afterwards.
        AddCamera(camera, camera->m_id);
    }
}
