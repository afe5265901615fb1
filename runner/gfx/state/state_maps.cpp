/*
 * Turns the text keys of state maps into render-state ids, or into sampler kinds and stages, by
 * searching two fixed tables from the start.
 */
#include "runner/gfx/state/state_maps.h"

#include <cstring>

const RenderStateKey kRenderStateKeys[18] = {
    {RS_ZTESTENABLE, "ztestenable"},
    {RS_ZWRITEENABLE, "zwriteenable"},
    {RS_ALPHATESTENABLE, "alphatestenable"},
    {RS_SRCBLEND, "srcblend"},
    {RS_DESTBLEND, "destblend"},
    {RS_CULLMODE, "cullmode"},
    {RS_ZFUNC, "zfunc"},
    {RS_ALPHATESTREF, "alphatestref"},
    {RS_ALPHATESTFUNC, "alphatestfunc"},
    {RS_BLENDENABLE, "blendenable"},
    {RS_FOGENABLE, "fogenable"},
    {RS_FOGCOLOR, "fogcolor"},
    {RS_FOGSTART, "fogstart"},
    {RS_FOGEND, "fogend"},
    {RS_COLORWRITEENABLE, "colorwriteenable"},
    {RS_SEPALPHAENABLE, "sepalphaenable"},
    {RS_SRCBLENDALPHA, "srcblendalpha"},
    {RS_DESTBLENDALPHA, "destblendalpha"},
};

// A name's position is the kind number handed back, so the order must not change.
const char* const kSamplerStateKeys[SAMPLER_STATE_KINDS] = {
    "magfilter", "minfilter", "addressu", "addressv", "mipfilter",
    "mipmip",    "maxmip",    "mipbias",  "maxaniso", "mipenable",
};

bool StateMaps_FindRenderState(const char* key, int32_t* id)
{
    // The match is exact and case-sensitive; on failure *id is left untouched.
    for (const RenderStateKey& entry : kRenderStateKeys)
        if (std::strcmp(entry.key, key) == 0) {
            *id = entry.id;
            return true;
        }
    return false;
}

bool StateMaps_FindSamplerState(const char* key, int32_t* kind, int32_t* stage)
{
    for (int32_t k = 0; k < SAMPLER_STATE_KINDS; ++k) {
        const size_t length = std::strlen(kSamplerStateKeys[k]);
        // No name is the start of another, so the first match settles the kind and a bad suffix
        // can fail at once. "minfilter3" gives kind 1, stage 3; "minfilter12" is refused.
        if (std::strncmp(key, kSamplerStateKeys[k], length) != 0) continue;
        const char* digits = key + length;
        // One digit: the stages are 0..7, so anything longer names none.
        if (digits[0] < '0' || digits[0] > '7' || digits[1] != '\0') return false;
        *kind = k;
        *stage = digits[0] - '0';
        return true;
    }
    return false;
}
