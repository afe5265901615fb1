// The surface map: surface ids to their records, making, re-making, freeing
// and resizing surfaces.
#include "runner/gfx/surface/surfaces.h"

#include <algorithm>
#include <unordered_map>

#include "runner/core/error/error.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/lang/ref_validity_hooks.h"

bool g_SurfaceDepthBuffers = true;
int32_t g_ApplicationSurface = kNoApplicationSurface;
int32_t g_ApplicationSurfaceWidth = -1;
int32_t g_ApplicationSurfaceHeight = -1;

namespace {

// Outlives static destruction, as the records it holds do.
std::unordered_map<int32_t, SurfaceRecord*>& s_surfaces = *new std::unordered_map<int32_t, SurfaceRecord*>;
// Only counts up, so an id freed earlier isn't handed to a later surface.
int32_t s_nextSurfaceId = 0;

// Deletes the record, so pointers obtained from GR_Surface_GetRecord for this id are dead
// afterwards. An unknown id is ignored.
void SurfaceMap_Remove(int32_t id)
{
    const auto found = s_surfaces.find(id);
    if (found == s_surfaces.end()) return;
    delete found->second;
    s_surfaces.erase(found);
}

}  // namespace

// The map keeps ownership. The pointer survives the adding of other surfaces, because records are
// separate heap objects.
SurfaceRecord* GR_Surface_GetRecord(int32_t id)
{
    const auto found = s_surfaces.find(id);
    return found != s_surfaces.end() ? found->second : nullptr;
}

bool GR_Surface_Exists(int32_t id) { return GR_Surface_GetRecord(id) != nullptr; }

int32_t GR_Surface_Count() { return static_cast<int32_t>(s_surfaces.size()); }

void GR_Surface_ListIds(std::vector<int32_t>* out)
{
    out->clear();
    for (const auto& [id, record] : s_surfaces) out->push_back(id);
    // An unordered map gives no useful order, so the ids are sorted to make the list predictable.
    std::sort(out->begin(), out->end());
}

int32_t GR_Surface_GetWidth(int32_t id)
{
    // Answered from the globals without looking for a record, so a size comes back even if the
    // application surface has been freed.
    if (id == g_ApplicationSurface) return g_ApplicationSurfaceWidth;
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    return record != nullptr ? record->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id)
{
    if (id == g_ApplicationSurface) return g_ApplicationSurfaceHeight;
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    return record != nullptr ? record->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id)
{
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    return record != nullptr ? record->texture : -1;
}

uint32_t GR_Surface_GetFormat(int32_t id)
{
    // A missing surface yields texture id -1, and a null texture from that lookup gives 0.
    const Texture* texture = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(id));
    return texture != nullptr ? texture->format : 0;
}

// Accepts the same numbers that GR_Surface_FormatName has names for, so a new format must be added
// to both.
bool GR_Surface_FormatIsKnown(uint32_t format) { return format == 6 || (format >= 9 && format <= 15); }

const char* GR_Surface_FormatName(uint32_t format)
{
    switch (format) {
    case 6: return "surface_rgba8unorm";
    case 9: return "surface_r16float";
    case 10: return "surface_r32float";
    case 11: return "surface_rgba4unorm";
    case 12: return "surface_r8unorm";
    case 13: return "surface_rg8unorm";
    case 14: return "surface_rgba16float";
    case 15: return "surface_rgba32float";
    default: return "surface_unknown";
    }
}

bool GR_Surface_FormatSupported(uint32_t format) { return Graphics::SurfaceFormatSupported(format); }

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format)
{
    SurfaceRecord* record = nullptr;
    if (id < 0) {
        while (GR_Surface_Exists(s_nextSurfaceId)) ++s_nextSurfaceId;
        // If the counter stands at 3 and surface 3 exists, the loop moves it to 4. This surface
        // gets 4 and the counter is left at 5.
        id = s_nextSurfaceId++;
        record = new SurfaceRecord;
        record->id = id;
        s_surfaces[id] = record;
    } else {
        record = GR_Surface_GetRecord(id);
        // An id of 0 or more must already have a record; it is not created on demand.
        if (record == nullptr) return -1;
    }
    // The record's old texture is not released here, so a caller remaking a surface releases it
    // first, as GR_Surface_Resize does.
    const int32_t texture = GR_Texture_CreateForSurface(width, height, true, 0, format);
    if (texture < 0) {
        // The global keeps the id while its record is removed, so
        // GR_Surface_EnsureApplicationSurface finds it missing and makes a new surface.
        if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
        SurfaceMap_Remove(id);
        return -1;
    }
    record->texture = texture;
    record->width = width;
    record->height = height;
    if (id == g_ApplicationSurface) {
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
    }
    return id;
}

SurfaceRecord* GR_Surface_ReleaseTexture(int32_t id)
{
    // The surface is unbound before its page is released. One reset is made even when it sits in
    // several slots, and entries deeper in the stack are left alone.
    for (int32_t slot = 0; slot < 4; ++slot) {
        if (GR_Surface_GetTargetExt(slot) == id) {
            GR_Surface_ResetTarget();
            break;
        }
    }
    SurfaceRecord* record = GR_Surface_GetRecord(id);
    if (record != nullptr) GR_Texture_Release(record->texture);
    return record;
}

void GR_Surface_Free(int32_t id, bool force)
{
    if (id == g_ApplicationSurface && !force) return;
    // Queued draws may still sample this surface, so they go out before its texture is released.
    Graphics::Flush();
    GR_Surface_ReleaseTexture(id);
    // The record goes last, because releasing the texture looks it up. After a forced free,
    // g_ApplicationSurface keeps the old id.
    SurfaceMap_Remove(id);
}

void GR_Surface_FreeAll()
{
    for (auto& [id, record] : s_surfaces) GR_Texture_Release(record->texture);
    // Textures are released first, since their ids are known only through the records deleted
    // here.
    GR_Surface_ForgetAll();
}

void GR_Surface_ForgetAll()
{
    // Deleting inside the loop is fine because the map holds plain pointers, and it is cleared
    // before anything can look at them again.
    for (auto& [id, record] : s_surfaces) delete record;
    s_surfaces.clear();
    g_ApplicationSurface = kNoApplicationSurface;
}

bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    // Entries saved on the stack are refused too, not just current targets. Past this test, the
    // release below has no target to reset.
    if (GR_Surface_IsInUse(id)) {
        Error_Show(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from "
            "the surface stack.");
        return false;
    }
    Graphics::Flush();
    SurfaceRecord* record = GR_Surface_ReleaseTexture(id);
    if (record == nullptr) return false;
    // The record shows no page until the new one is made. If that fails, GR_Surface_Create deletes
    // the record, so this pointer must not be used after the call.
    record->texture = -1;
    record->width = 0;
    if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
    return GR_Surface_Create(width, height, id, 6) >= 0;
}

int32_t GR_Surface_EnsureApplicationSurface(int32_t width, int32_t height)
{
    // A pending size replaces the caller's once. With 1024 by 768 pending and 800 by 600 passed,
    // the surface becomes 1024 by 768, but a later call still passing 800 by 600 would size it
    // back.
    if (g_ApplicationSurfaceResizePending) {
        width = g_ApplicationSurfaceNewWidth;
        height = g_ApplicationSurfaceNewHeight;
        g_ApplicationSurfaceResizePending = false;
    }
    if (!GR_Surface_Exists(g_ApplicationSurface)) {
        const int32_t id = GR_Surface_Create(width, height, -1, 6);
        if (id < 0) return -1;
        g_ApplicationSurface = id;
        // The size is stored here because GR_Surface_Create ran before the global held this id and
        // so didn't see it as the application surface.
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
        return id;
    }
    // An unchanged size skips the remake, so the surface keeps its texture from one call to the
    // next.
    if (g_ApplicationSurfaceWidth != width || g_ApplicationSurfaceHeight != height) {
        if (!GR_Surface_Resize(g_ApplicationSurface, width, height)) return -1;
    }
    return g_ApplicationSurface;
}

void Surfaces_FreeAll() { GR_Surface_FreeAll(); }

// Reference checks learn of surfaces once the table is linked.
[[maybe_unused]] static const bool s_surfaceRefsHooked =
    (g_RefValidityHooks.count[REF_COUNT_SURFACE] = GR_Surface_Count, true);
