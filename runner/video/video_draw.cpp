/*
 * Turns the player's current frame into a surface that game code can draw. Video_Draw copies the
 * frame into a buffer under the player's lock, then passes the buffer's contents to the surface
 * and answers with an array naming it. Surface, buffer and size persist between calls and belong
 * together: they are remade when the video's size changes and dropped when it finishes or at
 * shut-down.
 */
#include "runner/video/video_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/value/value.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/video/video_player.h"

namespace {

// What video_draw keeps between calls.
int32_t s_surface = -1;
int32_t s_buffer = -1;
int32_t s_width = -1;
int32_t s_height = -1;

void FreeSurfaceAndBuffer()
{
    // The surface may have been freed elsewhere since the last call, so its number alone is not
    // enough to free it.
    if (s_surface >= 0 && GR_Surface_Exists(s_surface)) GR_Surface_Free(s_surface, false);
    if (s_buffer >= 0) Buffer_Free(s_buffer);
    s_surface = -1;
    s_buffer = -1;
}

int32_t MakeSurface(int32_t width, int32_t height)
{
    const bool depth = g_SurfaceDepthBuffers;
    // The depth setting is global, so it is switched off just for this surface and then put back
    // for the others.
    g_SurfaceDepthBuffers = false;
    const int32_t surface = GR_Surface_Create(width, height, -1, 6);
    g_SurfaceDepthBuffers = depth;
    return surface;
}

void Result(RValue* result, int32_t status, int32_t surface)
{
    RValue_Release(result);
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    result->arr = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    // Growing to include index 2 makes room for all three elements before any of them is
    // addressed.
    Array_GrowToInclude(array, 2);
    RValue_InitReal(RefArray_Element(array, 0), status);
    if (surface >= 0)
        RValue_InitRefTyped(RefArray_Element(array, 1), REFTYPE_SURFACE, surface);
    else
        RValue_InitReal(RefArray_Element(array, 1), -1.0);
    RValue_InitReal(RefArray_Element(array, 2), -1.0);
}

}  // namespace

void Video_Draw(RValue* result)
{
    VideoPlayer* player = Video_Player();
    if (player == nullptr || player->state == VIDEO_FINISHED) {
        FreeSurfaceAndBuffer();
        // No real video measures -1, so the next one is sure to get a surface of its own size.
        s_width = s_height = -1;
        Result(result, -1, -1);
        return;
    }
    if (player->state == VIDEO_PAUSED) {
        // A paused video copies no frame: the surface still holds the last picture, and -1 is
        // answered if it is gone.
        Result(result, 0, s_surface >= 0 && GR_Surface_Exists(s_surface) ? s_surface : -1);
        return;
    }
    // Starts with a single pixel of four bytes until the player knows its size. Setting the size
    // to 1 by 1 also makes the check below rebuild a lost surface at full size.
    if (s_surface < 0 || !GR_Surface_Exists(s_surface)) {
        FreeSurfaceAndBuffer();
        s_surface = MakeSurface(1, 1);
        s_buffer = Buffer_Create(4, BUFFER_FIXED, 1);
        s_width = s_height = 1;
    }
    const int32_t width = player->width;
    const int32_t height = player->height;
    if (width > 0 && height > 0 && (width != s_width || height != s_height)) {
        FreeSurfaceAndBuffer();
        s_width = width;
        s_height = height;
        s_surface = MakeSurface(width, height);
        // Widened before multiplying, since the product can pass 32 bits: 1920 by 1080 needs
        // 8294400 bytes, but 32768 by 16384 needs 2147483648, one more than INT32_MAX, and gets no
        // buffer.
        const int64_t bytes = static_cast<int64_t>(width) * height * 4;
        s_buffer = bytes <= INT32_MAX ? Buffer_Create(static_cast<int32_t>(bytes), BUFFER_FIXED, 1) : -1;
    }
    IBuffer* buffer = Buffer_Get(s_buffer);
    bool haveFrame = false;
    {
        // The lock covers only the copy; the surface is filled after its release, so that work
        // does not hold up whoever writes frames.
        std::lock_guard lock(player->frameMutex);
        if (buffer != nullptr && !player->frame.empty()) {
            // The frame's size may not match the buffer's, so the smaller one bounds the copy on
            // both sides.
            const size_t count = std::min<size_t>(static_cast<size_t>(buffer->Size()), player->frame.size());
            std::memcpy(buffer->Data(), player->frame.data(), count);
            haveFrame = true;
        }
    }
    if (!haveFrame || s_surface < 0) {
        Result(result, 0, -1);
        return;
    }
    buffer->SetSurface(s_surface, 0);
    Result(result, 0, s_surface);
}

void Video_Shutdown()
{
    Video_ReleasePlayer();
    FreeSurfaceAndBuffer();
    s_width = s_height = -1;
}
