// The temporary-surface pool of the effects: surfaces are reused by exact
// size, and freed once they have been idle for more than one frame.
#include "runner/gfx/effects/fx_surfaces.h"

#include <cmath>
#include <vector>

#include "runner/core/console.h"
#include "runner/gfx/surface/surfaces.h"

namespace {

constexpr uint32_t kTempSurfaceFormat = 6;  // surface_rgba8unorm

struct TempSurface {
    int32_t width;
    int32_t height;
    int32_t surface;
    // Compared with s_frame to tell how long an idle entry has waited; an entry in use is not
    // judged by it.
    int32_t lastRelease;  // -1 until the first release
    bool inUse;
};

std::vector<TempSurface> s_pool;
int32_t s_frame = 0;

}  // namespace

int32_t FX_AcquireTempSurface(int32_t width, int32_t height)
{
    for (TempSurface& entry : s_pool) {
        // An entry whose surface no longer exists is passed over here and dropped by
        // FX_AgeTempSurfaces.
        if (entry.inUse || entry.width != width || entry.height != height || !GR_Surface_Exists(entry.surface))
            continue;
        entry.inUse = true;
        return entry.surface;
    }
    const int32_t surface = GR_Surface_Create(width, height, -1, kTempSurfaceFormat);
    // A failed creation leaves no entry in the pool.
    if (surface < 0) return -1;
    if (s_pool.size() == s_pool.capacity()) s_pool.reserve(s_pool.empty() ? 1 : s_pool.size() * 2);
    s_pool.push_back({width, height, surface, -1, true});
    return surface;
}

void FX_ReleaseTempSurface(int32_t surface)
{
    if (surface < 0) return;
    for (TempSurface& entry : s_pool) {
        if (entry.surface != surface) continue;
        if (!entry.inUse) {
            g_DebugConsole->Output("Releasing a temporary effect surface (%d) that is not in use\n", surface);
            return;
        }
        entry.inUse = false;
        entry.lastRelease = s_frame;
        return;
    }
}

void FX_AgeTempSurfaces()
{
    for (size_t i = 0; i < s_pool.size();) {
        TempSurface& entry = s_pool[i];
        const bool gone = !GR_Surface_Exists(entry.surface);
        // A surface released in frame 10 survives the call at frame 11 (difference 1) and is freed
        // at frame 12 (difference 2).
        if (gone || (!entry.inUse && s_frame - entry.lastRelease > 1)) {
            if (!gone) GR_Surface_Free(entry.surface, false);
            // The last entry fills the gap and i stays put, so the moved entry is checked next.
            // Pool order does not matter.
            entry = s_pool.back();
            s_pool.pop_back();
            continue;
        }
        ++i;
    }
    ++s_frame;
}

int32_t FX_FrameCounter() { return s_frame; }

int32_t FX_TempSurfaceCount() { return static_cast<int32_t>(s_pool.size()); }

void FX_FreeTempSurfaces()
{
    for (const TempSurface& entry : s_pool)
        if (GR_Surface_Exists(entry.surface)) GR_Surface_Free(entry.surface, false);
    s_pool.clear();
}

void FX_TempSurfacesReset()
{
    s_pool.clear();
    s_frame = 0;
}

float FX_ModulatedValue(float value, float modulation, double seconds)
{
    // Written as a negation so that a NaN modulation also returns the value; a zero value would
    // make the period a division by zero.
    if (!(modulation > 0.0f) || value == 0.0f) return value;
    // Value -4 with modulation 2 has a period of 0.5 seconds; at 1.125 seconds the remainder is
    // 0.125, the phase 0.25 and the result -0.25.
    const double period = modulation / std::fabs(value);
    const double phase = std::fmod(seconds, period) / period;
    return static_cast<float>(value < 0.0f ? -phase : phase);
}
