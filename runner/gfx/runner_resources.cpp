#include "runner/gfx/runner_resources.h"

#include <cstring>

#include "runner/gfx/texture/texture.h"

// The pack the build wrote (make_runner_resources).
extern const uint32_t g_RunnerResourcePackSize;
extern const uint8_t g_RunnerResourcePack[];

namespace {

const uint8_t* s_pack = nullptr;
uint32_t s_extent = 0;  // the end of the furthest entry's data

uint32_t Word(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

}  // namespace

void RunnerResources_Init() { RunnerResources_InitWith(g_RunnerResourcePack); }

void RunnerResources_InitWith(const uint8_t* pack)
{
    s_pack = pack;
    s_extent = 0;
    if (pack == nullptr) return;
    // The extent runs to the end of the furthest entry. A sum of the entry
    // sizes alone would leave out the table and the padding before each
    // entry, and so the last entries' data, which the texture layer would
    // then try to free.
    const uint32_t count = Word(pack);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t end = Word(pack + 8 + 8 * i) + Word(pack + 4 + 8 * i);
        if (end > s_extent) s_extent = end;
    }
}

int32_t RunnerResources_Count() { return s_pack != nullptr ? static_cast<int32_t>(Word(s_pack)) : 0; }

const uint8_t* RunnerResources_Entry(int32_t i, uint32_t* size)
{
    *size = 0;
    if (i < 0 || i >= RunnerResources_Count()) return nullptr;
    *size = Word(s_pack + 4 + 8 * i);
    return s_pack + Word(s_pack + 8 + 8 * i);
}

Texture* RunnerResources_LoadImage(int32_t i)
{
    TextureInfo info{};
    uint32_t size = 0;
    const uint8_t* data = RunnerResources_Entry(i, &size);
    return Graphics::CreateTextureFromData(data, size, &info, 0, false);
}

bool RunnerResources_Contains(const void* data)
{
    const auto* byte = static_cast<const uint8_t*>(data);
    return s_pack != nullptr && byte >= s_pack && byte < s_pack + s_extent;
}
