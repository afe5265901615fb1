// Surfaces: off-screen render-target pages known to game code by a surface
// id, the four current render-target slots and the surface stack that saves
// and restores the drawing set-up (viewport, view, matrices, camera) around
// each change of target. The application surface is an ordinary surface
// whose id room drawing remembers. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct Texture;

struct SurfaceRecord {
    int32_t id = -1;
    int32_t texture = -1;  // texture id of its page; -1 while it has none
    int32_t width = 0;
    int32_t height = 0;
};

// No application surface.
constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEADu);

// New render-target surfaces get a depth buffer while this is on.
extern bool g_SurfaceDepthBuffers;
// The application surface's id, and its size as last made (-1 at start).
extern int32_t g_ApplicationSurface;
extern int32_t g_ApplicationSurfaceWidth;
extern int32_t g_ApplicationSurfaceHeight;

bool GR_Surface_Exists(int32_t id);
// The surfaces that exist, the application surface included.
int32_t GR_Surface_Count();
// Their ids, lowest first.
void GR_Surface_ListIds(std::vector<int32_t>* out);
// Lets buffer_get_surface and buffer_set_surface reach surfaces (start-up).
void Surface_InstallBufferHooks();
SurfaceRecord* GR_Surface_GetRecord(int32_t id);
// -1 when there is none; the application surface answers its remembered size.
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
// The format of its device texture, 0 when there is none.
uint32_t GR_Surface_GetFormat(int32_t id);
bool GR_Surface_FormatIsKnown(uint32_t format);
const char* GR_Surface_FormatName(uint32_t format);
bool GR_Surface_FormatSupported(uint32_t format);

// id below 0 makes a new surface; an existing id gets a new texture. The
// surface id, or -1 (and an existing surface is gone).
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format);
// Releases the surface's page (popping the stack once first when it is a
// current target); the record stays. Null when there is no record.
SurfaceRecord* GR_Surface_ReleaseTexture(int32_t id);
// The application surface goes only when forced.
void GR_Surface_Free(int32_t id, bool force);
void GR_Surface_FreeAll();
// The device code's name for GR_Surface_FreeAll.
void Surfaces_FreeAll();
// Always remade as RGBA8. False, with an error, for a surface on the stack.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
// Frees every surface record without touching textures (the pages are
// being freed with the whole page table).
void GR_Surface_ForgetAll();

// Room drawing's application surface: made (or remade after a size
// change or a pending surface_resize) at the start of drawing, so the room's
// views can be drawn into it; its id, or -1 when it cannot be made.
int32_t GR_Surface_EnsureApplicationSurface(int32_t width, int32_t height);

// Targets: slot 0 pushes the drawing set-up on the surface stack; slots 1 to
// 3 only bind. Reset pops slot 0's entry.
bool GR_Surface_SetTarget(int32_t slot, int32_t id);
bool GR_Surface_ResetTarget();
int32_t GR_Surface_GetTarget();
int32_t GR_Surface_GetTargetExt(int32_t slot);
// A current target, or saved on the surface stack.
bool GR_Surface_IsInUse(int32_t id);
int32_t GR_Surface_GetStackDepth();
void GR_Surface_ForgetCamera(int32_t cameraId);

// Drawing a surface through the textured-quad routines; a missing surface
// draws nothing (the part draw reports it).
void GR_Surface_DrawSimple(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float rotation, uint32_t colour,
                        float alpha);
void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Copies the surface onto the current target when that gives the very pixels
// of drawing it at (0, 0) at its own size with no blending, shader or pixel
// test, with the view covering the target; false, and nothing done, when it
// would not (the caller then draws the quad).
bool GR_Surface_CopyToTarget(int32_t id);
// Lets the window stand in for the surface while the room is drawn into it
// (see frame_copy.h); -1 takes the leave back. The caller allows it only
// where the frame target is cleared whole later in the frame.
void GR_Surface_AllowWindowStandIn(int32_t id);
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha);
void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float rotation, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha);
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                          float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                          float alpha);

// Read-back and copies. ReadPixels gives width x height x bytes per pixel
// (zero where the rectangle leaves the texture), freed with delete[]; null
// when nothing of it lies on the texture or there is no device.
uint8_t* GR_Surface_ReadPixels(int32_t textureId, int32_t x, int32_t y, int32_t width, int32_t height);
namespace Graphics {
// The same of a device texture (a target's pending multisample resolve done first).
uint8_t* ReadTexturePixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
}  // namespace Graphics
// Draws the source rectangle into the destination page at (x, y) with the
// caller's render states; the destination must be the current target.
void GR_Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t width,
                     int32_t height);
