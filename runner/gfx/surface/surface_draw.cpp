// Drawing a surface: its page through the textured-quad routines.
#include "runner/core/error/error.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/surface/surfaces.h"

namespace {

// Draws a surface by finding the record for its id and handing the record's texture to the
// GR_Texture routines. Rotations arrive in degrees and are multiplied by this constant, so 90
// becomes about 1.5708 radians. An id without a record draws nothing and raises no error here,
// except in GR_Surface_DrawPart, which reports it and returns false.
constexpr float kSurfaceDegreesToRadians = 0.017453292f;

const SurfaceRecord* SurfaceDraw_Record(int32_t id) { return GR_Surface_GetRecord(id); }

}  // namespace

void GR_Surface_DrawSimple(int32_t id, float x, float y)
{
    if (const SurfaceRecord* record = SurfaceDraw_Record(id)) GR_Texture_DrawSimple(record->texture, x, y);
}

void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float rotation, uint32_t colour,
                        float alpha)
{
    if (const SurfaceRecord* record = SurfaceDraw_Record(id))
        GR_Texture_Draw(record->texture, 0.0f, 0.0f, x, y, xscale, yscale, rotation * kSurfaceDegreesToRadians, colour,
                        alpha);
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const SurfaceRecord* record = SurfaceDraw_Record(id);
    // A record width or height of 0 would make the divisions below fail to give a usable scale.
    // Writing the tests as !(width > 0) also turns away NaN, which width <= 0 would let through.
    if (record == nullptr || record->width < 1 || record->height < 1 || !(width > 0.0f) || !(height > 0.0f)) return;
    // The wanted size becomes a scale: width 50 for a surface 200 wide gives 0.25.
    GR_Texture_Draw(record->texture, 0.0f, 0.0f, x, y, width / static_cast<float>(record->width),
                    height / static_cast<float>(record->height), 0.0f, colour, alpha);
}

bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha)
{
    const SurfaceRecord* record = SurfaceDraw_Record(id);
    // Reported here because the part built-ins pass the id straight on without checking it.
    if (record == nullptr) {
        Error_Show("Trying to use non-existing surface.");
        return false;
    }
    // The rotation is fixed at 0; a turned part has to go through GR_Surface_DrawGeneral.
    return GR_Texture_DrawPart(record->texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float rotation, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha)
{
    if (const SurfaceRecord* record = SurfaceDraw_Record(id))
        GR_Texture_DrawGeneral(record->texture, left, top, width, height, x, y, xscale, yscale,
                               rotation * kSurfaceDegreesToRadians, c1, c2, c3, c4, alpha);
}

void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                          float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                          float alpha)
{
    // The region is passed on unchanged, so the caller decides what area the tiles cover.
    if (const SurfaceRecord* record = SurfaceDraw_Record(id))
        GR_Texture_DrawTiled(record->texture, 0.0f, 0.0f, x, y, xscale, yscale, tileX, tileY, regionLeft, regionTop,
                             regionWidth, regionHeight, colour, alpha);
}
