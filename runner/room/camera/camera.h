// CCamera: turns a rectangle of the room into the picture drawn in a view's
// port. It keeps its view and projection matrices (row vectors, 16 floats)
// with their product and the three inverses, the rectangle they were built
// from, an angle, a follow target with borders and speed limits, and three
// script hooks. All cameras live in the camera manager (camera_manager.h),
// where a camera's id is its slot.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"

class CCamera;
class ValueStream;

// Stands for a camera before the collector once a method is set as one of
// its scripts: a root that marks the three script values, so that methods
// held only by a camera stay alive.
class Camera_GCProxy : public OVObjectBase {
public:
    explicit Camera_GCProxy(CCamera* camera);

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    CCamera* m_pCamera;  // null once the camera is gone
};

class CCamera {
public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    void SetProjMatrix(const float m[16]);
    void SetViewMatrix(const float m[16]);
    void GetProjMatrix(float out[16]) const;
    void GetViewMatrix(float out[16]) const;
    void GetViewProjMatrix(float out[16]) const;
    void GetInvViewProjMatrix(float out[16]) const;
    const float* InvViewProjMatrix() const { return m_invViewProjection; }

    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetViewAngle() const { return m_angle; }
    int32_t GetId() const { return m_id; }
    bool Is2D() const { return m_is2D; }
    // A projection without perspective, turned or tilted or not.
    bool IsOrthographic() const { return m_projection[11] == 0.0f; }
    bool NeedsRebuild() const { return m_needsRebuild; }
    // Field writes that leave the rebuild mark alone: room drawing rebuilds itself.
    void SetViewX(float value) { m_viewX = value; }
    void SetViewY(float value) { m_viewY = value; }
    void SetViewWidth(float value) { m_viewWidth = value; }
    void SetViewHeight(float value) { m_viewHeight = value; }
    void SetViewAngle(float value) { m_angle = value; }
    void MarkForRebuild() { m_needsRebuild = true; }

    // The six matrices, the rectangle and the angle.
    void CopyTransforms(const CCamera* source);
    // Matrices around a centre: orthographic, or perspective with the eye one
    // view width away. Both clear the rebuild mark.
    void BuildOrtho(float centreX, float centreY);
    void BuildPerspective(float centreX, float centreY);
    // Around the rectangle's centre, keeping the projection's kind.
    void Rebuild();
    // Makes the camera the graphics layer's view and projection; the
    // projection handed over flips y for the render target.
    void Apply();
    // The update script, else following the target.
    void Update();
    void RunBeginScript() { RunScript(&m_beginScript); }
    void RunEndScript() { RunScript(&m_endScript); }

    // The value must name a script (a number, a method or a script
    // reference); else a runtime error names the setter.
    void SetBeginScript(const RValue* value) { SetScript(&m_beginScript, value, "camera_set_begin_script"); }
    void SetEndScript(const RValue* value) { SetScript(&m_endScript, value, "camera_set_end_script"); }
    void SetUpdateScript(const RValue* value) { SetScript(&m_updateScript, value, "camera_set_update_script"); }
    const RValue* BeginScript() const { return &m_beginScript; }
    const RValue* EndScript() const { return &m_endScript; }
    const RValue* UpdateScript() const { return &m_updateScript; }
    // The proxy's marking of the three scripts.
    void MarkScripts(OVObjectBase* container) const;
    // The camera's record in a saved game (camera_saved.cpp): id, the six
    // matrices, the view, the target, the scripts (-1 for a method) and flags.
    void WriteState(ValueStream* buffer) const;
    void ReadState(ValueStream* buffer);
    // Drops the proxy's link and root, and the script values; the destructor's work.
    void ReleaseHooks();

    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    float m_borderX = 0.0f;
    float m_borderY = 0.0f;
    int32_t m_target = -1;
    int32_t m_id = -1;
    bool m_roomCamera = false;
    bool m_ofPersistentRoom = false;

private:
    friend class CCameraManager;
    bool RunScript(const RValue* script);
    void SetScript(RValue* hook, const RValue* value, const char* setter);
    void UpdateIs2D();
    void Derive();
    // True when the target was found and the camera moved to it.
    bool Follow();

    Camera_GCProxy* m_pProxy = nullptr;
    float m_projection[16];
    float m_view[16];
    float m_viewProjection[16];
    float m_invProjection[16];
    float m_invView[16];
    float m_invViewProjection[16];
    float m_viewX = 0.0f;
    float m_viewY = 0.0f;
    float m_viewWidth = 0.0f;
    float m_viewHeight = 0.0f;
    float m_angle = 0.0f;
    RValue m_beginScript;
    RValue m_endScript;
    RValue m_updateScript;
    bool m_is2D = true;
    bool m_needsRebuild = false;
};

// Depth limited to [-16000, 16000].
float Depth_Clamp(float depth);
// The depth drawing places what it draws at, limited likewise.
void Draw_SetDepth(float depth);
// The graphics layer's view and projection over a rectangle drawn 1:1.
void GR_SetViewRect(float x, float y, float width, float height, float angle);
