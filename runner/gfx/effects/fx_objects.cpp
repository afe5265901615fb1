/*
 * Builds the objects behind an effect and ties their lifetimes to the collector. An EffectInstance
 * keeps its host alive by greying it during marking, and a FilterHost carries native methods,
 * stored as members by name, that game events reach through the host. Constructing a FilterHost
 * registers it, adds those methods and then looks up the shader's uniforms for each parameter in
 * its description. The step method keeps the clock, while the layer methods hand over to the
 * drawing code with the same host. Descriptions are borrowed, so they must outlive the objects'
 * use of them.
 */
#include "runner/gfx/effects/fx_objects.h"

#include <algorithm>
#include <string>

#include "runner/core/gc/gc.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_surfaces.h"
#include "runner/gfx/shader/shader.h"

namespace {

int32_t s_nextEffectId = 1;
OVObjectBase* s_pFilterHostPrototype = nullptr;

// The order must match FilterUniform, since FilterHost_SetupUniforms stores name i in
// m_uniforms[i]: index 4 is both "qw_pCamOffset" and FILTER_UNIFORM_CAM_OFFSET.
constexpr const char* kFilterUniformNames[FILTER_UNIFORM_COUNT] = {
    "qw_vTime", "qw_pTime", "qw_pSurfaceDimensions", "qw_pSurfaceTexelSize", "qw_pCamOffset", "qw_pPreMultiplyAlpha"};

// The cast checks nothing, so the routines below must be called with a FilterHost as self.
FilterHost* HostOf(CInstance* self) { return reinterpret_cast<FilterHost*>(self); }

// "step": the first step's time, then the microseconds since it.
void FilterHost_Step(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    FilterHost* host = HostOf(self);
    const int64_t now = Timing_GetTimeUS();
    // Steps at 5,000,000 and 5,016,667 microseconds give elapsed times of 0 and 16,667, as the
    // first one sets the start.
    if (host->m_startTime < 0) host->m_startTime = now;
    host->m_elapsed = now - host->m_startTime;
}

// "cleanup" and "@@Dispose@@": the surface is forgotten (the pool keeps it).
void FilterHost_Forget(RValue&, CInstance* self, CInstance*, int32_t, RValue*) { HostOf(self)->m_tempSurface = -1; }

// "room_end": the surface goes back to the pool.
void FilterHost_RoomEnd(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    FilterHost* host = HostOf(self);
    FX_ReleaseTempSurface(host->m_tempSurface);
    // With -1 stored, a second room end gives nothing back.
    host->m_tempSurface = -1;
}

void FilterHost_Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

void FilterHost_LayerBegin(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    FX_FilterLayerBegin(HostOf(self), argc, args);
}

void FilterHost_LayerEnd(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    FX_FilterLayerEnd(HostOf(self), argc, args);
}

void AddMethod(OVObjectBase* object, const char* name, BuiltinRoutine routine)
{
    OVObjectBase_SetMemberObject(object, name, JS_CreateNativeFunction(routine, 0, false), 0);
}

}  // namespace

EffectInstance::EffectInstance(OVObjectBase* host, FX_Info* info)
    : OVObjectBase(0, VALUE_UNSET), m_pHost(host), m_pInfo(info), m_id(s_nextEffectId)
{
    // The initialiser has already taken the current id. The counter goes from 0x7FFFFFFF to 0, as
    // adding one would overflow.
    s_nextEffectId = s_nextEffectId == 0x7FFFFFFF ? 0 : s_nextEffectId + 1;
    m_objectKind = OBJECT_KIND_EFFECT_INSTANCE;
    OVObjectBase_Register(this);
    m_pClassName = "EffectInstance";
    // The initialiser stored the host directly, so the collector is told of the new reference by
    // hand.
    GC_WriteBarrier(this, host);
}

bool EffectInstance::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    // The host is held in a plain field rather than as a member variable, so this is what reports
    // it to the collector.
    if (m_pHost != nullptr) GC_GreyObject(m_pHost, false, this);
    return true;
}

void EffectInstance::Free(bool keepMap)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    // Nothing may touch the object after this, so the variables are released first.
    delete this;
}

void EffectInstance::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void EffectInstance::PreFree()
{
    OVObjectBase::PreFree();
    // The host is a collector object of its own; the effect just lets go of it and does not delete
    // it.
    m_pHost = nullptr;
}

FilterHost::FilterHost(int32_t shader, FX_Info* info) : OVObjectBase(0, VALUE_UNSET), m_shader(shader), m_pInfo(info)
{
    m_objectKind = OBJECT_KIND_FILTER_HOST;
    OVObjectBase_Register(this);
    RValue self;
    RValue_InitObject(&self, this);
    Struct_InitObject(&self);
    OVObjectBase_MakeNativeClass(this, &s_pFilterHostPrototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    GCContextScope filling(this);
    AddMethod(this, "cleanup", FilterHost_Forget);
    AddMethod(this, "step", FilterHost_Step);
    AddMethod(this, "layer_begin", FilterHost_LayerBegin);
    AddMethod(this, "layer_end", FilterHost_LayerEnd);
    AddMethod(this, "room_start", FilterHost_Nothing);
    AddMethod(this, "room_end", FilterHost_RoomEnd);
    AddMethod(this, "@@Dispose@@", FilterHost_Forget);
    // Every slot starts at -1 because FilterHost_SetupUniforms returns early without a shader and
    // leaves the sampler-only slots of other parameters alone.
    std::fill(std::begin(m_uniforms), std::end(m_uniforms), -1);
    const size_t count = info->parameters.size();
    // The arrays run parallel to the description's parameters and have their length fixed here.
    // With no parameters they are empty but can still be deleted.
    m_pParamUniforms = new int32_t[count];
    m_pParamDimensions = new int32_t[count];
    m_pParamTexelSizes = new int32_t[count];
    std::fill_n(m_pParamUniforms, count, -1);
    std::fill_n(m_pParamDimensions, count, -1);
    std::fill_n(m_pParamTexelSizes, count, -1);
    FilterHost_SetupUniforms(this, Shader_Get(shader));
}

// The three arrays belong to the host; the description does not and is left alone.
FilterHost::~FilterHost()
{
    delete[] m_pParamUniforms;
    delete[] m_pParamDimensions;
    delete[] m_pParamTexelSizes;
}

void FilterHost::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void FilterHost::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void FilterHost_SetupUniforms(FilterHost* host, const ShaderRecord* shader)
{
    if (shader == nullptr) return;
    for (int32_t i = 0; i < FILTER_UNIFORM_COUNT; ++i)
        host->m_uniforms[i] = Shader_GetUniform(shader, kFilterUniformNames[i]);
    // Index i is shared by the parameter list and the host's arrays, so the list must not grow
    // after the host is constructed.
    for (size_t i = 0; i < host->m_pInfo->parameters.size(); ++i) {
        const FX_Param& param = host->m_pInfo->parameters[i];
        if (param.type == FX_PARAM_SAMPLER) {
            host->m_pParamUniforms[i] = Shader_GetSamplerIndex(shader, param.name.c_str());
            // A sampler named "g_Noise" also looks up "g_NoiseDimensions" and "g_NoiseTexelSize".
            host->m_pParamDimensions[i] = Shader_GetUniform(shader, (param.name + "Dimensions").c_str());
            host->m_pParamTexelSizes[i] = Shader_GetUniform(shader, (param.name + "TexelSize").c_str());
        } else {
            host->m_pParamUniforms[i] = Shader_GetUniform(shader, param.name.c_str());
        }
    }
}

void FX_ObjectsReset()
{
    s_nextEffectId = 1;
    s_pFilterHostPrototype = nullptr;
}
