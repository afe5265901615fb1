// Stands in for the textured-quad routines until they are built in full:
// quads of the right place, texture rectangle and tint, without corner ids;
// a tiled entry repeats over the region it is given rather than over the
// view being drawn, and a page's size is its device texture's.
#include <cmath>

#include "runner/draw/textured_quads.h"
#include "runner/gfx/batcher.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/texture.h"
#include "runner/gfx/texture_page_entry.h"
#include "runner/gfx/texture_pages.h"

namespace {

uint32_t QuadStandInByte(float alpha)
{
    const float clamped = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    return static_cast<uint32_t>(clamped * 255.0f);
}

uint32_t QuadStandInTint(uint32_t colour, float alpha) { return (colour & 0xFFFFFFu) | QuadStandInByte(alpha) << 24; }

float QuadStandInDrawAlpha() { return 1.0f; }

// Local corners (top-left, top-right, bottom-right, bottom-left) turned about
// the anchor and written as two triangles.
void QuadStandInEmit(Texture* texture, float ax, float ay, float left, float top, float right, float bottom,
                     float angle, float u0, float v0, float u1, float v1, const uint32_t colours[4])
{
    const float lx[4] = {left, right, right, left};
    const float ly[4] = {top, top, bottom, bottom};
    float px[4], py[4];
    const bool turned = std::fabs(angle) >= 0.001f;
    const float c = turned ? std::cos(angle) : 1.0f, s = turned ? std::sin(angle) : 0.0f;
    for (int i = 0; i < 4; ++i) {
        px[i] = ax + c * lx[i] + s * ly[i];
        py[i] = ay - s * lx[i] + c * ly[i];
    }
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    auto* v = static_cast<VertexTextured*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = VertexTextured{us[k], vs[k], colours[k], px[k], py[k], g_GR_Depth};
    }
}

Texture* QuadStandInTexture(int32_t page) { return GR_Texture_GetDeviceTexture(page); }

// The clipped part of an entry: the anchor moved past a part that starts
// left of or above the trimmed image; false when nothing of it remains.
bool QuadStandInClipPart(const TexturePageEntry& e, float& left, float& top, float& width, float& height, float& x,
                         float& y, float xscale, float yscale, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    if (e.xOffset > left) {
        const float d = e.xOffset - left;
        width -= d;
        x += d * c * xscale;
        y -= d * s * xscale;
        left = 0.0f;
    } else {
        left -= e.xOffset;
    }
    if (e.yOffset > top) {
        const float d = e.yOffset - top;
        height -= d;
        x += d * s * yscale;
        y += d * c * yscale;
        top = 0.0f;
    } else {
        top -= e.yOffset;
    }
    if (left + width > e.cropWidth) width = e.cropWidth - left;
    if (top + height > e.cropHeight) height = e.cropHeight - top;
    return width > 0.0f && height > 0.0f;
}

}  // namespace

bool GR_Texture_Draw(int32_t page, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha)
{
    Texture* texture = QuadStandInTexture(page);
    if (texture == nullptr) return false;
    const auto w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    const uint32_t tint = QuadStandInTint(colour, alpha);
    const uint32_t colours[4] = {tint, tint, tint, tint};
    const float left = -xscale * xOrigin, top = -yscale * yOrigin;
    QuadStandInEmit(texture, x, y, left, top, left + w * xscale, top + h * yscale, angle, 0, 0, 1, 1, colours);
    return true;
}

bool GR_TPE_Draw(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, uint32_t colour, float alpha)
{
    Texture* texture = entry != nullptr ? QuadStandInTexture(entry->texture) : nullptr;
    if (texture == nullptr) return false;
    const uint32_t tint = QuadStandInTint(colour, alpha);
    const uint32_t colours[4] = {tint, tint, tint, tint};
    const float left = -xscale * (xOrigin - entry->xOffset), top = -yscale * (yOrigin - entry->yOffset);
    const float tw = 1.0f / static_cast<float>(texture->width), th = 1.0f / static_cast<float>(texture->height);
    QuadStandInEmit(texture, x, y, left, top, left + entry->cropWidth * xscale, top + entry->cropHeight * yscale, angle,
                    entry->x * tw, entry->y * th, (entry->x + entry->w) * tw, (entry->y + entry->h) * th, colours);
    return true;
}

bool GR_Texture_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const uint32_t tint = QuadStandInTint(colour, alpha);
    return GR_Texture_DrawGeneral(page, left, top, width, height, x, y, xscale, yscale, angle, tint, tint, tint, tint,
                                  alpha);
}

bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    return GR_TPE_DrawGeneral(entry, left, top, width, height, x, y, xscale, yscale, angle, colour, colour, colour,
                              colour, alpha);
}

bool GR_Texture_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha)
{
    Texture* texture = QuadStandInTexture(page);
    if (texture == nullptr) return false;
    const uint32_t colours[4] = {QuadStandInTint(c1, alpha), QuadStandInTint(c2, alpha), QuadStandInTint(c3, alpha),
                                 QuadStandInTint(c4, alpha)};
    const float tw = 1.0f / static_cast<float>(texture->width), th = 1.0f / static_cast<float>(texture->height);
    QuadStandInEmit(texture, x, y, 0, 0, width * xscale, height * yscale, angle, left * tw, top * th,
                    (left + width) * tw, (top + height) * th, colours);
    return true;
}

bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha)
{
    Texture* texture = entry != nullptr ? QuadStandInTexture(entry->texture) : nullptr;
    if (texture == nullptr) return false;
    if (!QuadStandInClipPart(*entry, left, top, width, height, x, y, xscale, yscale, angle)) return true;
    const uint32_t colours[4] = {QuadStandInTint(c1, alpha), QuadStandInTint(c2, alpha), QuadStandInTint(c3, alpha),
                                 QuadStandInTint(c4, alpha)};
    const float fx = entry->cropWidth > 0 ? static_cast<float>(entry->w) / entry->cropWidth : 1.0f;
    const float fy = entry->cropHeight > 0 ? static_cast<float>(entry->h) / entry->cropHeight : 1.0f;
    const float tw = 1.0f / static_cast<float>(texture->width), th = 1.0f / static_cast<float>(texture->height);
    const float u0 = entry->x + left * fx, v0 = entry->y + top * fy;
    QuadStandInEmit(texture, x, y, 0, 0, width * xscale, height * yscale, angle, u0 * tw, v0 * th,
                    (u0 + width * fx) * tw, (v0 + height * fy) * th, colours);
    return true;
}

bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha)
{
    Texture* texture = entry != nullptr ? QuadStandInTexture(entry->texture) : nullptr;
    if (texture == nullptr) return false;
    const uint32_t tint = QuadStandInTint(colour, alpha);
    const float tw = 1.0f / static_cast<float>(texture->width), th = 1.0f / static_cast<float>(texture->height);
    const float u0 = entry->x * tw, v0 = entry->y * th, u1 = (entry->x + entry->w) * tw, v1 = (entry->y + entry->h) * th;
    const float px[4] = {x1, x2, x3, x4}, py[4] = {y1, y2, y3, y4};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    auto* v = static_cast<VertexTextured*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) v[i] = VertexTextured{us[order[i]], vs[order[i]], tint, px[order[i]], py[order[i]], g_GR_Depth};
    return true;
}

bool GR_Texture_DrawSimple(int32_t page, float x, float y)
{
    return GR_Texture_Draw(page, 0, 0, x, y, 1, 1, 0, 0xFFFFFF, QuadStandInDrawAlpha());
}

bool GR_TPE_DrawSimple(const TexturePageEntry* entry, float x, float y)
{
    return GR_TPE_Draw(entry, 0, 0, x, y, 1, 1, 0, 0xFFFFFF, QuadStandInDrawAlpha());
}

bool GR_Texture_DrawTiled(int32_t page, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                          bool tileX, bool tileY, float regionLeft, float regionTop, float regionWidth,
                          float regionHeight, uint32_t colour, float alpha)
{
    Texture* texture = QuadStandInTexture(page);
    if (texture == nullptr) return false;
    const float tileW = static_cast<float>(texture->width) * xscale, tileH = static_cast<float>(texture->height) * yscale;
    const auto stepX = static_cast<int32_t>(tileW), stepY = static_cast<int32_t>(tileH);
    if (stepX < 1 || stepY < 1) return false;
    auto start = [](float at, int32_t step, float regionStart, bool tile) {
        auto value = static_cast<int32_t>(std::nearbyint(at));
        if (!tile) return value;
        const int32_t r = value % step;
        value = r > 0 ? r - step : r;
        while (regionStart > static_cast<float>(value + step)) value += step;
        return value;
    };
    const int32_t x0 = start(x, stepX, regionLeft, tileX), y0 = start(y, stepY, regionTop, tileY);
    for (int32_t tx = x0; tx < regionLeft + regionWidth; tx += stepX) {
        for (int32_t ty = y0; ty < regionTop + regionHeight; ty += stepY) {
            GR_Texture_Draw(page, xOrigin, yOrigin, static_cast<float>(tx), static_cast<float>(ty), xscale, yscale, 0,
                            colour, alpha);
            if (!tileY) break;
        }
        if (!tileX) break;
    }
    return true;
}

bool GR_TPE_DrawTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xscale,
                      float yscale, bool tileX, bool tileY, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, uint32_t colour, float alpha)
{
    if (entry == nullptr || std::fabs(xscale) < 0.0001f || std::fabs(yscale) < 0.0001f) return false;
    if (QuadStandInTexture(entry->texture) == nullptr) return false;
    if (!tileX && !tileY) return GR_TPE_Draw(entry, xOrigin, yOrigin, x, y, xscale, yscale, 0, colour, alpha);
    const float pw = entry->originalWidth * std::fabs(xscale), ph = entry->originalHeight * std::fabs(yscale);
    const float startX = tileX ? std::fmod(x - regionLeft, pw) + regionLeft - pw : x;
    const float startY = tileY ? std::fmod(y - regionTop, ph) + regionTop - ph : y;
    for (float tx = startX; tx < regionLeft + regionWidth; tx += pw) {
        for (float ty = startY; ty < regionTop + regionHeight; ty += ph) {
            GR_TPE_Draw(entry, 0, 0, tx, ty, xscale, yscale, 0, colour, alpha);
            if (!tileY) break;
        }
        if (!tileX) break;
    }
    return true;
}
