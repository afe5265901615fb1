/*
 * Builds a camera's matrices from its rectangle and angle and hands them to the graphics layer.
 * Changes to the rectangle only take effect through Rebuild, which picks the orthographic or
 * perspective builder; both end in the two matrix setters, which refresh the inverses, the product
 * and the 2D flag. Apply rebuilds a marked camera before using it. Script hooks that hold methods
 * are kept alive by a proxy object, which the collector owns and which may outlast the camera.
 */
#include "runner/room/camera/camera.h"

#include <cmath>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/script/argument_getters.h"

namespace {

constexpr float kCameraDegreesToRadians = 0.017453292f;

void CameraMatrix_Copy(float out[16], const float m[16]) { std::memcpy(out, m, 16 * sizeof(float)); }

// A singular matrix stays as it is: Matrix_Invert leaves it untouched.
void CameraMatrix_Inverse(float out[16], const float m[16])
{
    CameraMatrix_Copy(out, m);
    Matrix_Invert(out);
}

}  // namespace

Camera_GCProxy::Camera_GCProxy(CCamera* camera) : OVObjectBase(0, VALUE_UNSET), m_pCamera(camera)
{
    m_objectKind = OBJECT_KIND_CONTAINER;
    OVObjectBase_Register(this);
}

bool Camera_GCProxy::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pCamera != nullptr) m_pCamera->MarkScripts(this);
    return true;
}

void Camera_GCProxy::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void Camera_GCProxy::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

CCamera::CCamera()
{
    for (float* m : {m_projection, m_view, m_viewProjection, m_invProjection, m_invView, m_invViewProjection})
        Matrix_Identity(m);
    RValue_InitReal(&m_beginScript, -1.0);
    RValue_InitReal(&m_endScript, -1.0);
    RValue_InitReal(&m_updateScript, -1.0);
}

CCamera::~CCamera() { ReleaseHooks(); }

void CCamera::ReleaseHooks()
{
    if (m_pProxy != nullptr) {
        // The proxy is not deleted here but left to the collector, so its back pointer is cleared
        // for a later Mark4GC to skip the camera. Resetting everything to null or -1 makes a
        // second call harmless.
        m_pProxy->m_pCamera = nullptr;
        GC_RemoveRoot(m_pProxy);
        m_pProxy = nullptr;
    }
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Release(script);
        RValue_InitReal(script, -1.0);
    }
}

void CCamera::MarkScripts(OVObjectBase* container) const
{
    for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) GC_MarkValue(script, container);
}

void CCamera::Derive()
{
    // With row vectors the view comes first in the product. Both matrix setters end here, so the
    // product, its inverse and the 2D flag never lag behind a set matrix.
    Matrix_Multiply(m_viewProjection, m_view, m_projection);
    CameraMatrix_Inverse(m_invViewProjection, m_viewProjection);
    UpdateIs2D();
}

void CCamera::SetProjMatrix(const float m[16])
{
    CameraMatrix_Copy(m_projection, m);
    CameraMatrix_Inverse(m_invProjection, m);
    Derive();
}

void CCamera::SetViewMatrix(const float m[16])
{
    CameraMatrix_Copy(m_view, m);
    CameraMatrix_Inverse(m_invView, m);
    Derive();
}

void CCamera::GetProjMatrix(float out[16]) const { CameraMatrix_Copy(out, m_projection); }
void CCamera::GetViewMatrix(float out[16]) const { CameraMatrix_Copy(out, m_view); }
void CCamera::GetViewProjMatrix(float out[16]) const { CameraMatrix_Copy(out, m_viewProjection); }
void CCamera::GetInvViewProjMatrix(float out[16]) const { CameraMatrix_Copy(out, m_invViewProjection); }

void CCamera::UpdateIs2D()
{
    const float* p = m_projection;
    // With row vectors, entry row * 4 + column says how much one input axis feeds one output axis.
    // These zeros rule out perspective, mixing of x and y in the projection, and any tilt towards
    // depth. A view turned about z still counts as 2D, as its entries 0, 1, 4 and 5 are not
    // tested.
    m_is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
             p[6] == 0.0f && m_view[2] == 0.0f && m_view[6] == 0.0f;
}

void CCamera::CopyTransforms(const CCamera* source)
{
    CameraMatrix_Copy(m_projection, source->m_projection);
    CameraMatrix_Copy(m_view, source->m_view);
    CameraMatrix_Copy(m_viewProjection, source->m_viewProjection);
    CameraMatrix_Copy(m_invProjection, source->m_invProjection);
    CameraMatrix_Copy(m_invView, source->m_invView);
    CameraMatrix_Copy(m_invViewProjection, source->m_invViewProjection);
    m_viewX = source->m_viewX;
    m_viewY = source->m_viewY;
    m_viewWidth = source->m_viewWidth;
    m_viewHeight = source->m_viewHeight;
    m_angle = source->m_angle;
    m_is2D = source->m_is2D;
}

void CCamera::BuildOrtho(float centreX, float centreY)
{
    // Turning the up vector turns the picture: angle 0 gives (0, 1, 0), angle 90 gives (-1, 0, 0).
    // With the eye at -16000 and a depth range of 32000, the view spans z from -16000 to 16000,
    // the same limits as Depth_Clamp.
    const float r = -m_angle * kCameraDegreesToRadians;
    const float eye[3] = {centreX, centreY, -16000.0f};
    const float at[3] = {centreX, centreY, 0.0f};
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    float view[16];
    float projection[16];
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildOrtho(projection, m_viewWidth, m_viewHeight, 0.0f, 32000.0f);
    SetViewMatrix(view);
    SetProjMatrix(projection);
    m_needsRebuild = false;
}

void CCamera::BuildPerspective(float centreX, float centreY)
{
    const float r = -m_angle * kCameraDegreesToRadians;
    const float eye[3] = {centreX, centreY, -m_viewWidth};
    const float at[3] = {centreX, centreY, 0.0f};
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    float view[16];
    float projection[16];
    Matrix_BuildLookAt(view, eye, at, up);
    // The height is relative to a width of 1, negated to flip y: a 640 by 360 view gives -0.5625.
    // A zero width gives 0 instead of a division by zero.
    const float height = m_viewWidth != 0.0f ? -m_viewHeight / m_viewWidth : 0.0f;
    Matrix_BuildPerspective(projection, 1.0f, height, 1.0f, 32000.0f);
    SetViewMatrix(view);
    SetProjMatrix(projection);
    m_needsRebuild = false;
}

void CCamera::Rebuild()
{
    const float centreX = m_viewX + m_viewWidth * 0.5f;
    const float centreY = m_viewY + m_viewHeight * 0.5f;
    // The kind is read from the projection about to be replaced, so a custom matrix gives way to a
    // standard one of the same kind.
    if (m_projection[11] == 0.0f)
        BuildOrtho(centreX, centreY);
    else
        BuildPerspective(centreX, centreY);
}

void CCamera::Apply()
{
    if (m_needsRebuild) Rebuild();
    GR_DeriveViewArea(m_view, m_projection, m_invView, m_invViewProjection);
    float flipped[16];
    // The flip works on a copy, since the stored projection must stay unflipped for its inverses
    // and the next Apply.
    CameraMatrix_Copy(flipped, m_projection);
    for (int row = 0; row < 4; ++row) flipped[row * 4 + 1] = -flipped[row * 4 + 1];
    Graphics::SetMatrices(nullptr, m_view, flipped);
}

void CCamera::SetScript(RValue* hook, const RValue* value, const char* setter)
{
    Arg_CheckScriptRef(value, setter);
    const bool isMethod = RValue_Kind(value) == VALUE_OBJECT;
    // Only a method needs the collector's attention, so a camera with numeric scripts never gets a
    // proxy. One proxy serves all three hooks and stays until ReleaseHooks.
    if (isMethod && m_pProxy == nullptr) {
        m_pProxy = new Camera_GCProxy(this);
        GC_AddRoot(m_pProxy);
    }
    // The assignment runs with the proxy as the collector's context; the push and pop must stay
    // paired under the same condition.
    if (m_pProxy != nullptr) GCContext_Push(m_pProxy);
    RValue_Assign(hook, value);
    if (m_pProxy != nullptr) GCContext_Pop(1);
}

float Depth_Clamp(float depth)
{
    if (depth < -16000.0f) return -16000.0f;
    if (depth > 16000.0f) return 16000.0f;
    return depth;
}

void Draw_SetDepth(float depth) { g_GR_Depth = Depth_Clamp(depth); }

void GR_SetViewRect(float x, float y, float width, float height, float angle)
{
    GR_SetViewArea(x, y, width, height, angle);
}
