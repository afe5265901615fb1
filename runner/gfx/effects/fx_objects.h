// The two collector objects of an effect: the effect value game code holds
// (EffectInstance, object kind 22) and the host it wraps, either a
// shader-driven FilterHost (object kind 21) or a struct made by a script
// constructor. The effect's parameters are members of the host.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

struct FX_Info;
struct ShaderRecord;

class EffectInstance : public OVObjectBase {
public:
    EffectInstance(OVObjectBase* host, FX_Info* info);

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    void PreFree() override;

    OVObjectBase* m_pHost;
    FX_Info* m_pInfo;
    int32_t m_id;
    int32_t m_lastSteppedFrame = -1;
};

// The uniforms a filter's shader offers the effect.
enum FilterUniform : int32_t {
    FILTER_UNIFORM_VTIME,
    FILTER_UNIFORM_PTIME,
    FILTER_UNIFORM_SURFACE_DIMENSIONS,
    FILTER_UNIFORM_SURFACE_TEXEL_SIZE,
    FILTER_UNIFORM_CAM_OFFSET,
    FILTER_UNIFORM_PREMULTIPLY_ALPHA,
    FILTER_UNIFORM_COUNT
};

class FilterHost : public OVObjectBase {
public:
    FilterHost(int32_t shader, FX_Info* info);
    ~FilterHost() override;

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    int32_t m_shader;
    FX_Info* m_pInfo;
    int32_t m_tempSurface = -1;
    int64_t m_startTime = -1;  // microseconds, -1 until the first step
    int64_t m_elapsed = 0;
    int32_t m_uniforms[FILTER_UNIFORM_COUNT];
    // One a parameter: its uniform (a sampler's index for a sampler), and a
    // sampler's "%sDimensions" and "%sTexelSize" uniforms (-1 otherwise).
    int32_t* m_pParamUniforms = nullptr;
    int32_t* m_pParamDimensions = nullptr;
    int32_t* m_pParamTexelSizes = nullptr;
    float m_savedWorld[16] = {};
    float m_savedView[16] = {};
    float m_savedProjection[16] = {};
};

// Looks the uniforms of the host's shader up (-1 where it lacks them).
void FilterHost_SetupUniforms(FilterHost* host, const ShaderRecord* shader);

// The effect id counter back to its start, the hosts' shared prototype forgotten.
void FX_ObjectsReset();
