// The camera_ built-ins. An id that names no camera is not an error: getters
// answer -1 and setters change nothing.
#include "runner/room/camera/camera_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// False, after the report, when the count is not the one the function takes.
bool CameraArgs_CountIs(int32_t argc, int32_t wanted)
{
    if (argc == wanted) return true;
    // The name is taken from the built-in now running, so one check can serve many functions and
    // still report the right one.
    Error_Show("%s() - wrong number of arguments", Builtin_CurrentName(g_pCurrentBuiltin));
    return false;
}

// The camera the first argument names, after the count check; null for none.
CCamera* CameraArgs_Camera(RValue& result, int32_t argc, RValue* args, int32_t wanted)
{
    // The -1 is written before any check, so each early return leaves it as the answer. Setters
    // that never write a result of their own return it on success too. The arguments are not read
    // until the count has passed.
    RValue_AssignReal(&result, -1.0);
    if (!CameraArgs_CountIs(argc, wanted)) return nullptr;
    return g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
}

}  // namespace

// Answers the id of the new camera. Given any argument it reports the mistake, creates nothing and
// leaves -1.
void F_CameraCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 0) {
        Error_Show("camera_create() - doesn't take any arguments");
        return;
    }
    RValue_AssignReal(&result, g_CameraManager.CreateCamera()->GetId());
}

void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    // Only the rectangle is required; the fifth to tenth arguments are optional and later ones are
    // ignored. The count is checked before the camera is made, so a short call leaves no camera
    // behind.
    if (argc < 4) {
        Error_Show("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetViewX(Arg_GetFloat(args, 0));
    camera->SetViewY(Arg_GetFloat(args, 1));
    camera->SetViewWidth(Arg_GetFloat(args, 2));
    camera->SetViewHeight(Arg_GetFloat(args, 3));
    // Each optional argument is tested by its own position, so a script can stop anywhere. With
    // five arguments the angle is taken, the target and both speeds become -1, and both borders
    // become 0.
    camera->SetViewAngle(argc > 4 ? Arg_GetFloat(args, 4) : 0.0f);
    camera->m_target = argc > 5 ? Arg_GetInt32(args, 5) : -1;
    camera->m_speedX = argc > 6 ? Arg_GetFloat(args, 6) : -1.0f;
    camera->m_speedY = argc > 7 ? Arg_GetFloat(args, 7) : -1.0f;
    camera->m_borderX = argc > 8 ? Arg_GetFloat(args, 8) : 0.0f;
    camera->m_borderY = argc > 9 ? Arg_GetFloat(args, 9) : 0.0f;
    // The field setters do not mark the camera, so the matrices are built at once. A rectangle of
    // 0, 0, 640, 360 gives a view centred on (320, 180).
    camera->Rebuild();
    RValue_AssignReal(&result, camera->GetId());
}

void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The camera pointer must not be used after this call; the answer is -1 whether or not a
    // camera was found.
    if (CCamera* camera = CameraArgs_Camera(result, argc, args, 1)) g_CameraManager.DestroyCamera(camera->GetId());
}

void F_CameraApply(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Apply rebuilds a marked camera first, so a position, size or angle set just before this call
    // is already in effect.
    if (CCamera* camera = CameraArgs_Camera(result, argc, args, 1)) camera->Apply();
}

// Wider than CCamera::CopyTransforms, as the speeds and borders go across too, but the target and
// scripts stay the destination's own. Unlike most functions here, it reports an id that names no
// camera.
void F_CameraCopyTransforms(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!CameraArgs_CountIs(argc, 2)) return;
    CCamera* destination = g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
    if (destination == nullptr) {
        Error_Show("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    const CCamera* source = g_CameraManager.GetCamera(Arg_GetInt32(args, 1));
    if (source == nullptr) {
        Error_Show("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    // Comparing pointers works because two equal ids lead to the same camera. The test comes last,
    // so a missing camera is reported as missing even when both ids are equal.
    if (source == destination) {
        Error_Show("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    destination->SetViewX(source->GetViewX());
    destination->SetViewY(source->GetViewY());
    destination->SetViewWidth(source->GetViewWidth());
    destination->SetViewHeight(source->GetViewHeight());
    destination->SetViewAngle(source->GetViewAngle());
    destination->m_speedX = source->m_speedX;
    destination->m_speedY = source->m_speedY;
    destination->m_borderX = source->m_borderX;
    destination->m_borderY = source->m_borderY;
    // One buffer serves both matrices because the setters copy what they are given. Going through
    // them also recomputes the destination's inverses, product and 2D flag, which are therefore
    // not copied.
    float matrix[16];
    source->GetViewMatrix(matrix);
    destination->SetViewMatrix(matrix);
    source->GetProjMatrix(matrix);
    destination->SetProjMatrix(matrix);
}

// The arguments are ignored, and with no active camera the answer is -1.
void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    RValue_AssignReal(&result, camera != nullptr ? camera->GetId() : -1);
}

void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The stored id is looked up instead of returned as it is, so a default camera that no longer
    // exists reads as -1.
    const CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    RValue_AssignReal(&result, camera != nullptr ? camera->GetId() : -1);
}

void F_CameraSetDefault(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = Arg_GetInt32(args, 0);
    // An id without a camera leaves the previous default in place. The result is not written here,
    // unlike in the other setters.
    if (g_CameraManager.GetCamera(id) != nullptr) g_DefaultCameraId = id;
}

namespace {

// The 16 entries of the second argument, checked as the matrix setters want them.
bool CameraArgs_Matrix(const RValue* args, float out[16])
{
    int32_t length = 0;
    // The count check in CameraArgs_Camera must have passed before this point, as the second
    // argument is read without a test. The output is filled only when true is returned.
    const RValue* items = GfxBuiltin_ArrayItems(&args[1], &length);
    const char* name = Builtin_CurrentName(g_pCurrentBuiltin);
    if (items == nullptr) {
        Error_Show("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    // Exactly 16 entries are wanted; a longer array is refused, not cut short.
    if (length != 16) {
        Error_Show("%s() - must be 16 entries in array", name);
        return false;
    }
    GfxBuiltin_ReadMatrix(items, out);
    return true;
}

// Shared by the view and projection setters, with the matrix chosen at compile time. The camera
// and the array are both checked before anything changes, so a bad call leaves the camera as it
// was.
template <bool Projection>
void F_CameraSetMatrix(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 2);
    if (camera == nullptr) return;
    float matrix[16];
    if (!CameraArgs_Matrix(args, matrix)) return;
    // A rebuild still pending would later overwrite the matrix set here. Doing it now clears the
    // mark and brings the other matrix up to date: after a move followed by a new view matrix, the
    // projection comes from the rectangle and the view from the script. A later change of
    // position, size or angle marks the camera again, and the custom matrix is then replaced.
    if (camera->NeedsRebuild()) camera->Rebuild();
    if (Projection)
        camera->SetProjMatrix(matrix);
    else
        camera->SetViewMatrix(matrix);
}

template <bool Projection>
void F_CameraGetMatrix(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 1);
    if (camera == nullptr) return;
    // Position, size and angle setters only mark the camera, so without this step a script would
    // read the matrices from before its last change.
    if (camera->NeedsRebuild()) camera->Rebuild();
    float matrix[16];
    // The sign change touches entries 1, 5, 9 and 13 of the local copy only. A stored entry 5 of 2
    // is answered as -2, while the camera keeps 2.
    if (Projection) {
        camera->GetProjMatrix(matrix);
        // The matrix Apply hands to the graphics layer, y flipped.
        for (int row = 0; row < 4; ++row) matrix[row * 4 + 1] = -matrix[row * 4 + 1];
    } else {
        camera->GetViewMatrix(matrix);
    }
    GfxBuiltin_ReturnMatrix(result, matrix);
}

// Serves as a template argument, so the three script setters share one body and the three getters
// another, with the hook fixed at compile time.
enum CameraHook { HOOK_UPDATE, HOOK_BEGIN, HOOK_END };

template <CameraHook Hook>
void F_CameraSetScript(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The value itself is checked further down, in CCamera::SetScript, which is also where a
    // method gets its proxy.
    CCamera* camera = CameraArgs_Camera(result, argc, args, 2);
    if (camera == nullptr) return;
    if (Hook == HOOK_UPDATE) camera->SetUpdateScript(&args[1]);
    if (Hook == HOOK_BEGIN) camera->SetBeginScript(&args[1]);
    if (Hook == HOOK_END) camera->SetEndScript(&args[1]);
}

template <CameraHook Hook>
void F_CameraGetScript(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CCamera* camera = CameraArgs_Camera(result, argc, args, 1);
    if (camera == nullptr) return;
    const RValue* script = Hook == HOOK_UPDATE  ? camera->UpdateScript()
                           : Hook == HOOK_BEGIN ? camera->BeginScript()
                                                : camera->EndScript();
    // A hook can hold a method as well as a number, so the whole value is assigned instead of a
    // real. An unset hook holds -1, which a script cannot tell from the answer for a missing
    // camera.
    RValue_Assign(&result, script);
}

}  // namespace

void F_CameraSetViewPos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 3);
    if (camera == nullptr) return;
    camera->SetViewX(Arg_GetFloat(args, 1));
    camera->SetViewY(Arg_GetFloat(args, 2));
    // The mark puts off the matrix work until Apply or one of the matrix functions needs it, so
    // several changes in a row cost one rebuild.
    camera->MarkForRebuild();
}

void F_CameraSetViewSize(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 3);
    if (camera == nullptr) return;
    camera->SetViewWidth(Arg_GetFloat(args, 1));
    camera->SetViewHeight(Arg_GetFloat(args, 2));
    // The size affects both matrices: it shifts the centre the view looks at and sets the extent
    // of the projection. Growing the width from 640 to 800 at x 0 moves the centre from 320 to
    // 400.
    camera->MarkForRebuild();
}

void F_CameraSetViewSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 3);
    if (camera == nullptr) return;
    // Speeds play no part in the matrices, so the camera is not marked.
    camera->m_speedX = Arg_GetFloat(args, 1);
    camera->m_speedY = Arg_GetFloat(args, 2);
}

void F_CameraSetViewBorder(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 3);
    if (camera == nullptr) return;
    // Borders, like speeds, are no input to Rebuild and need no mark.
    camera->m_borderX = Arg_GetFloat(args, 1);
    camera->m_borderY = Arg_GetFloat(args, 2);
}

void F_CameraSetViewAngle(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CCamera* camera = CameraArgs_Camera(result, argc, args, 2);
    if (camera == nullptr) return;
    // The angle is in degrees and reaches the matrices through the up vector, so it needs a
    // rebuild like the rectangle does.
    camera->SetViewAngle(Arg_GetFloat(args, 1));
    camera->MarkForRebuild();
}

void F_CameraSetViewTarget(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The number is stored without looking for an instance, and the matrices are left alone.
    if (CCamera* camera = CameraArgs_Camera(result, argc, args, 2)) camera->m_target = Arg_GetInt32(args, 1);
}

namespace {

// One body for the numeric getters, with the function that reads the field passed as a template
// argument. The fields are current even while a rebuild is pending, so none is done here. A field
// that holds -1, such as the speed camera_create_view sets by default, looks the same as a missing
// camera.
template <float (*Read)(const CCamera*)>
void F_CameraGetField(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (const CCamera* camera = CameraArgs_Camera(result, argc, args, 1)) RValue_AssignReal(&result, Read(camera));
}

// These free functions give members and accessors the one signature that F_CameraGetField takes. X
// and y are the corner of the rectangle, not its centre, which Rebuild finds by adding half the
// size.
float CameraField_X(const CCamera* c) { return c->GetViewX(); }
float CameraField_Y(const CCamera* c) { return c->GetViewY(); }
float CameraField_Width(const CCamera* c) { return c->GetViewWidth(); }
float CameraField_Height(const CCamera* c) { return c->GetViewHeight(); }
float CameraField_SpeedX(const CCamera* c) { return c->m_speedX; }
float CameraField_SpeedY(const CCamera* c) { return c->m_speedY; }
float CameraField_BorderX(const CCamera* c) { return c->m_borderX; }
float CameraField_BorderY(const CCamera* c) { return c->m_borderY; }
float CameraField_Angle(const CCamera* c) { return c->GetViewAngle(); }

}  // namespace

void F_CameraGetViewTarget(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const CCamera* camera = CameraArgs_Camera(result, argc, args, 1);
    if (camera == nullptr) return;
    // A negative target, such as the -1 for none, is answered as a plain number; values from 0 up
    // become instance references.
    if (camera->m_target < 0) {
        RValue_AssignReal(&result, camera->m_target);
        return;
    }
    // The result already holds the -1 from CameraArgs_Camera, so it is released before being
    // initialised anew as a reference.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, camera->m_target);
}

// The templates are private to this file, so each built-in needs a named function such as this one
// to be reached from outside.
void F_CameraSetViewMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraSetMatrix<false>(result, self, other, argc, args);
}

// Passing true selects the projection, which is stored without the y flip that the matching getter
// applies.
void F_CameraSetProjMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraSetMatrix<true>(result, self, other, argc, args);
}

void F_CameraSetUpdateScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraSetScript<HOOK_UPDATE>(result, self, other, argc, args);
}

void F_CameraSetBeginScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraSetScript<HOOK_BEGIN>(result, self, other, argc, args);
}

void F_CameraSetEndScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraSetScript<HOOK_END>(result, self, other, argc, args);
}

void F_CameraGetViewMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetMatrix<false>(result, self, other, argc, args);
}

// The answer is the flipped form of the projection, not the stored one.
void F_CameraGetProjMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetMatrix<true>(result, self, other, argc, args);
}

// Reads the hook without running it.
void F_CameraGetUpdateScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetScript<HOOK_UPDATE>(result, self, other, argc, args);
}

void F_CameraGetBeginScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetScript<HOOK_BEGIN>(result, self, other, argc, args);
}

void F_CameraGetEndScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetScript<HOOK_END>(result, self, other, argc, args);
}

// Answers the value last stored, even if the matrices have not caught up yet.
void F_CameraGetViewX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_X>(result, self, other, argc, args);
}

void F_CameraGetViewY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_Y>(result, self, other, argc, args);
}

void F_CameraGetViewWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_Width>(result, self, other, argc, args);
}

void F_CameraGetViewHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_Height>(result, self, other, argc, args);
}

void F_CameraGetViewSpeedX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_SpeedX>(result, self, other, argc, args);
}

void F_CameraGetViewSpeedY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_SpeedY>(result, self, other, argc, args);
}

void F_CameraGetViewBorderX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_BorderX>(result, self, other, argc, args);
}

void F_CameraGetViewBorderY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_BorderY>(result, self, other, argc, args);
}

// Answers degrees as stored, with no wrapping into a single turn.
void F_CameraGetViewAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_CameraGetField<CameraField_Angle>(result, self, other, argc, args);
}
