// The surface, screen and texture built-ins.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"

// Declares the script-facing handlers for surfaces, the screen and textures, with the helpers and
// state their source files share. The handlers have one common signature, so a table can hold them
// all as the same function type; the answer goes into result, and self and other are the instances
// of the call. A handler that takes a surface first resolves the argument with
// SurfaceBuiltin_Surface, and many then stop if SurfaceBuiltin_Exists fails. The three globals
// carry an application surface resize from F_SurfaceResize to room drawing.
struct RValue;

// surface_resize of the application surface: room drawing remakes it at
// this size before it next draws into it.
extern bool g_ApplicationSurfaceResizePending;
// Set together with the height before the flag is raised, and already checked to be within 1 to
// 8192. It holds a requested size only once the flag has been raised.
extern int32_t g_ApplicationSurfaceNewWidth;
extern int32_t g_ApplicationSurfaceNewHeight;

// Shared by the surface built-ins: a surface argument (a surface reference
// or a number), and the check that reports a missing surface.
int32_t SurfaceBuiltin_Surface(const RValue* args, int32_t index);
// Shows the error itself, so a caller only needs to return on false. A handler that merely asks,
// such as F_SurfaceExists, calls GR_Surface_Exists instead.
bool SurfaceBuiltin_Exists(int32_t surface);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ScreenSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the file name, then x, y, width and height in window coordinates.
void F_ScreenSavePart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the surface and file name as F_SurfaceSave does, then x, y, width and height within the
// surface.
void F_SurfaceSavePart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetPixel(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives the pixel value as converted from the surface's format; F_SurfaceGetPixel starts from the
// same value and trims it.
void F_SurfaceGetPixelExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes destination, x, y and then source, so the source is argument 3.
void F_SurfaceCopy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Adds the source rectangle as arguments 4 to 7: x, y, width, height.
void F_SurfaceCopyPart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGetWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGetHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TexturePreload(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureSetPriority(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGlobalScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGetUvs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceCreateExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceFormatIsSupported(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetFormat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceResize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceFree(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetTexture(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetTarget(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceSetTarget(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetTargetExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The slot comes first and the surface second, unlike F_SurfaceSetTarget, where the surface is
// argument 0.
void F_SurfaceSetTargetExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceResetTarget(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceDepthDisable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SurfaceGetDepthDisable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurface(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfaceExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfaceStretched(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfaceStretchedExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfacePart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfacePartExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the surface, a source rectangle, a position, two scales, a rotation in degrees, four
// colours and an alpha.
void F_DrawSurfaceGeneral(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawSurfaceTiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the surface, x, y, two scales, a colour and an alpha; F_DrawSurfaceTiled stops after y.
void F_DrawSurfaceTiledExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
