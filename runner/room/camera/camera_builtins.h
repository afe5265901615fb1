// The camera_* and view_* built-ins.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The registry's tables in runner/bindings name these handlers.
void F_CameraCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// An id is a slot in the camera table, so an id kept after its camera is destroyed can later name
// a different camera that took the same slot.
void F_CameraCreateView(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// CCameraManager::DestroyCamera does nothing for an id that no camera has. Otherwise it drops the
// active, fallback and view list references before it frees the camera.
void F_CameraDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraApply(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraCopyTransforms(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// CCameraManager holds the active camera as a pointer, null after that camera is destroyed or
// after SetActiveCamera gets an id that no camera has.
void F_CameraGetActive(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetDefault(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Two things are called default: g_DefaultCameraId, an id that may be -1, and the fallback camera
// that GetDefaultCamera makes. A change of the id reaches the first view list entry at the next
// RefreshRoomViews.
void F_CameraSetDefault(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The position is the rectangle's top left corner; the matrices are built around its centre. With
// x 100 and width 640 the centre is at 420.
void F_CameraSetViewPos(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraSetViewSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// CCamera::Follow reads a speed as the furthest the view may move on that axis in one update: a
// negative speed sets no limit, and 0 holds the axis still.
void F_CameraSetViewSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A border of half the view size or more makes a following camera centre its target on that axis,
// as 320 does for a width of 640.
void F_CameraSetViewBorder(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraSetViewAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A target from INSTANCE_FIRST_ID up is one instance; a lower one, 0 included, is an object whose
// first live instance is followed. A negative target means none.
void F_CameraSetViewTarget(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewTarget(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetCamera(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetSurfaceId(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetCamera(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetSurfaceId(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraSetViewMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Element 11 of the projection decides how a following camera is rebuilt: 0 selects BuildOrtho,
// anything else BuildPerspective.
void F_CameraSetProjMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// An update script takes the place of following: when CCamera::RunScript returns true,
// CCamera::Update does not look at the target.
void F_CameraSetUpdateScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraSetBeginScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraSetEndScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetProjMat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetUpdateScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetBeginScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetEndScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A following camera moves its own position in CCamera::Follow, so the position can differ from
// the one last set.
void F_CameraGetViewX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewSpeedX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewSpeedY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewBorderX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewBorderY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CameraGetViewAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetXport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetYport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetWport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewGetHport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetXport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetYport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetWport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ViewSetHport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
