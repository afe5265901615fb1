/*
 * Builds the script objects for audio effects and keeps them in step with the mixer's effects. A
 * struct holds its parameters in params, and script reads and writes them through native property
 * rows. CreateDSPInstance makes a mixer effect from those values and remembers its id, and
 * SetParam clamps a new value, stores it and passes it to the remembered ids. Ids are valid for
 * one bus manager generation only, so they are checked against it before use. The EQ adds eight
 * band structs, each an effect of its own.
 */
#include "runner/audio/audio_effect_struct.h"

#include <cmath>
#include <cstddef>

#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/properties.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"

namespace {

// The prototype slot is filled through its address when a struct is made, so structs of one type
// share a prototype.
struct EffectClass {
    const char* name;
    const char* prototypeName;
    OVObjectBase* prototype;
};

// Indexed by effect type, so the rows must stay in the order of the AUDIO_EFFECT_ constants.
EffectClass s_classes[AUDIO_EFFECT_TYPE_COUNT] = {
    {"BitcrusherEffect", "BitcrusherEffectPrototype", nullptr},
    {"DelayEffect", "DelayEffectPrototype", nullptr},
    {"GainEffect", "GainEffectPrototype", nullptr},
    {"HPF2Effect", "HPF2EffectPrototype", nullptr},
    {"LPF2Effect", "LPF2EffectPrototype", nullptr},
    {"Reverb1Effect", "Reverb1EffectPrototype", nullptr},
    {"TremoloEffect", "TremoloEffectPrototype", nullptr},
    {"PeakEQEffect", "PeakEQEffectPrototype", nullptr},
    {"HiShelfEffect", "HiShelfEffectPrototype", nullptr},
    {"LoShelfEffect", "LoShelfEffectPrototype", nullptr},
    {"EQEffect", "EQEffectPrototype", nullptr},
    {"CompressorEffect", "CompressorEffectPrototype", nullptr},
};

constexpr const char* kBandNames[EQEffectStruct::kBands] = {"locut", "loshelf", "eq1",     "eq2",
                                                            "eq3",   "eq4",     "hishelf", "hicut"};
// Runs parallel to kBandNames: band 0, "locut", is a high-pass, and band 7, "hicut", a low-pass.
// Reordering one array means reordering the other.
constexpr int32_t kBandTypes[EQEffectStruct::kBands] = {AUDIO_EFFECT_HPF2,    AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ,
                                                        AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,
                                                        AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};

// Only valid for handlers reached through an effect's own property rows, where self really is an
// AudioEffectStruct. Nothing checks the type.
AudioEffectStruct* EffectSelf(CInstance* self) { return reinterpret_cast<AudioEffectStruct*>(self); }

// A 32-bit integer value, not a real.
void Effect_GetType(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // The init calls overwrite without releasing, so the old value must be let go first.
    RValue_Release(&result);
    RValue_InitInt32(&result, EffectSelf(self)->type);
}

void Effect_GetBypass(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    RValue_AssignBool(&result, EffectSelf(self)->params[0] != 0.0);
}

void Effect_SetBypass(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    // Goes through SetParam, not straight into params, so that running instances are bypassed too.
    EffectSelf(self)->SetParam(0, RValue_ToBool(&args[0]) ? 1.0f : 0.0f);
}

// A getter is not told which property was asked for, so the index is fixed at compile time, one
// instance per parameter. An index beyond this effect's parameters answers 0.
template <int32_t Index>
void Effect_GetParam(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    const AudioEffectStruct* effect = EffectSelf(self);
    RValue_AssignReal(&result, static_cast<size_t>(Index) < effect->params.size() ? effect->params[Index] : 0.0);
}

template <int32_t Index>
void Effect_SetParam(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    // Reals are taken directly and other kinds converted. Range limits are left to SetParam.
    const double value = RValue_Kind(&args[0]) == VALUE_REAL ? args[0].real : RValue_ToReal(&args[0]);
    EffectSelf(self)->SetParam(Index, static_cast<float>(value));
}

template <int32_t Band>
void Effect_GetBand(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // The downcast holds because PropertiesOf gives band rows to the EQ type alone.
    AudioEffectStruct* band = static_cast<EQEffectStruct*>(EffectSelf(self))->bands[Band];
    RValue_Release(&result);
    if (band != nullptr)
        RValue_InitObject(&result, band);
    else
        RValue_InitUndefined(&result);
}

// Indexed by parameter number. Slot 0 is empty because bypass has its own handlers. The last index
// is 6, so an effect with more parameters needs longer lists here and in kParamSetters.
constexpr BuiltinRoutine kParamGetters[] = {nullptr,
                                            Effect_GetParam<1>,
                                            Effect_GetParam<2>,
                                            Effect_GetParam<3>,
                                            Effect_GetParam<4>,
                                            Effect_GetParam<5>,
                                            Effect_GetParam<6>};
constexpr BuiltinRoutine kParamSetters[] = {nullptr,
                                            Effect_SetParam<1>,
                                            Effect_SetParam<2>,
                                            Effect_SetParam<3>,
                                            Effect_SetParam<4>,
                                            Effect_SetParam<5>,
                                            Effect_SetParam<6>};
constexpr BuiltinRoutine kBandGetters[] = {Effect_GetBand<0>, Effect_GetBand<1>, Effect_GetBand<2>, Effect_GetBand<3>,
                                           Effect_GetBand<4>, Effect_GetBand<5>, Effect_GetBand<6>, Effect_GetBand<7>};

// "type", "bypass", then a row per parameter (or the EQ's eight bands).
struct PropertyTable {
    // Ten is exactly what the EQ fills when bypass is its only parameter: type, bypass and eight
    // bands. Further EQ parameters would need more room.
    NativePropertyRow rows[10];
    int32_t count = 0;
};

const PropertyTable& PropertiesOf(int32_t type)
{
    // Built once, on the first call, and kept for the whole run, so the returned reference stays
    // valid.
    static const auto tables = [] {
        std::vector<PropertyTable> built(AUDIO_EFFECT_TYPE_COUNT);
        for (int32_t t = 0; t < AUDIO_EFFECT_TYPE_COUNT; ++t) {
            PropertyTable& table = built[static_cast<size_t>(t)];
            table.rows[table.count++] = {"type", Effect_GetType, nullptr};
            table.rows[table.count++] = {"bypass", Effect_GetBypass, Effect_SetBypass};
            const auto params = AudioEffect_ParamTable(t);
            // Starts at 1, as parameter 0 is the bypass row already added above.
            for (size_t i = 1; i < params.size(); ++i)
                table.rows[table.count++] = {params[i].name, kParamGetters[i], kParamSetters[i]};
            if (t == AUDIO_EFFECT_EQ)
                for (int32_t b = 0; b < EQEffectStruct::kBands; ++b)
                    table.rows[table.count++] = {kBandNames[b], kBandGetters[b], nullptr};
        }
        return built;
    }();
    return tables[static_cast<size_t>(type)];
}

bool IsFrequencyFilter(int32_t type)
{
    // The range test relies on the peak, high-shelf and low-shelf constants being neighbours, in
    // the order of s_classes.
    return type == AUDIO_EFFECT_HPF2 || type == AUDIO_EFFECT_LPF2 ||
           (type >= AUDIO_EFFECT_PEAKEQ && type <= AUDIO_EFFECT_LOSHELF);
}

// p's member of that name as a real, when p has one.
bool ReadMember(OVObjectBase* p, const char* name, double* out)
{
    // On false, out is left untouched; ApplyParams puts the default there beforehand and depends
    // on this.
    if (p == nullptr || !JS_HasProperty(p, name)) return false;
    RValue value;
    RValue_InitUndefined(&value);
    JS_GetProperty(p, &value, name);
    *out = RValue_Kind(&value) == VALUE_REAL ? value.real : RValue_ToReal(&value);
    RValue_Release(&value);
    return true;
}

// Rows from p by name, else the defaults.
void ApplyParams(AudioEffectStruct* effect, OVObjectBase* p)
{
    // Row 0 is included, so a parameter struct may set bypass as well. Defaults pass through
    // SetParam like given values and get the same limits.
    const auto rows = effect->GetParamTable();
    for (size_t i = 0; i < rows.size(); ++i) {
        double value = rows[i].defaultValue;
        ReadMember(p, rows[i].name, &value);
        effect->SetParam(static_cast<int32_t>(i), static_cast<float>(value));
    }
}

// 12 dB gives about 3.98, -24 about 0.063 and 18 about 7.94.
double DbToLinear(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

AudioEffectStruct::AudioEffectStruct(int32_t effectType)
    : OVObjectBase(0, VALUE_UNSET), type(effectType), m_generation(AudioBus_ManagerGeneration())
{
    m_objectKind = OBJECT_KIND_AUDIO_EFFECT;
    OVObjectBase_Register(this);
    RValue self;
    RValue_InitObject(&self, this);
    Struct_InitObject(&self);
    EffectClass& effectClass = s_classes[effectType];
    const PropertyTable& properties = PropertiesOf(effectType);
    OVObjectBase_MakeNativeClass(this, &effectClass.prototype, effectClass.name, effectClass.prototypeName,
                                 properties.rows, properties.count);
    // Zeros only size the array, and may lie outside a parameter's range. ApplyParams puts in the
    // real values; SetParam must not run before this line, since it writes by index.
    params.assign(GetParamTable().size(), 0.0);
}

void AudioEffectStruct::PreFree()
{
    OVObjectBase::PreFree();
    // After a restart of the bus manager, an old id could name someone else's effect, so stale ids
    // are only forgotten.
    if (m_generation == AudioBus_ManagerGeneration())
        for (int32_t id : instances) Audio_EffectDestroy(id);
    instances.clear();
}

void AudioEffectStruct::Free(bool keepMap)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Unlike Free it does not call PreFree, so mixer effects are not destroyed on this path. The
// object is gone on return from either.
void AudioEffectStruct::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

int32_t AudioEffectStruct::CreateDSPInstance()
{
    // Ids of an earlier audio run name nothing now.
    if (m_generation != AudioBus_ManagerGeneration()) {
        instances.clear();
        m_generation = AudioBus_ManagerGeneration();
    }
    const int32_t id = Audio_NewEffectId(type, params.data());
    // A negative id means no effect was made; it is returned but not remembered.
    if (id >= 0) instances.push_back(id);
    return id;
}

void AudioEffectStruct::RemoveDSPInstance(int32_t id)
{
    // Acts only on an id this struct remembers; an unknown one is ignored. The return is needed,
    // as erase invalidates the iterator.
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (*it != id) continue;
        Audio_EffectDestroy(id);
        instances.erase(it);
        return;
    }
}

void AudioEffectStruct::SetParam(int32_t index, float value)
{
    const auto rows = GetParamTable();
    // A bad index is dropped silently.
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return;
    const AudioParamDescriptor& row = rows[static_cast<size_t>(index)];
    // Parameter 1 of these filters is a frequency and may not pass half the output rate: at 44100
    // a request for 30000 becomes 22050, or the row's maximum if that is lower.
    if (index == 1 && IsFrequencyFilter(type)) {
        const float half = static_cast<float>(Audio_GetOutputSampleRate()) * 0.5f;
        const float upper = half < row.maximum ? half : row.maximum;
        if (value > upper) value = upper;
        // Written as a negated comparison so that NaN, which fails every ordering test, ends at
        // the minimum. The general branch below does the same.
        if (!(value >= row.minimum)) value = row.minimum;
    } else if (value > row.maximum) {
        value = row.maximum;
    } else if (!(value > row.minimum)) {
        value = row.minimum;
    }
    double stored = value;
    // Integer parameters are kept rounded down, so 2.7 reads back as 2.
    if (row.integer != 0) stored = std::floor(stored);
    params[static_cast<size_t>(index)] = stored;
    // The value is already stored, so a later CreateDSPInstance still picks it up; only the
    // sending to outdated ids is skipped.
    if (m_generation != AudioBus_ManagerGeneration()) return;
    for (int32_t id : instances) Audio_EffectSetParam(id, index, value);
}

EQEffectStruct::EQEffectStruct() : AudioEffectStruct(AUDIO_EFFECT_EQ) {}

bool EQEffectStruct::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    // Bands are held in plain C++ pointers, so they must be reported here or the collector could
    // free them while the EQ lives.
    for (AudioEffectStruct* band : bands)
        if (band != nullptr) GC_GreyObject(band, false, this);
    return true;
}

void EQEffectStruct::PreFree()
{
    AudioEffectStruct::PreFree();
    // Drops the pointers without freeing: the bands are collected objects with their own lifetime.
    for (AudioEffectStruct*& band : bands) band = nullptr;
}

int32_t EQEffectStruct::CreateDSPInstance()
{
    // The parent comes first because the bands are attached to its id. With all eight bands set,
    // one call makes nine mixer effects.
    const int32_t id = AudioEffectStruct::CreateDSPInstance();
    if (id < 0) return id;
    for (int32_t b = 0; b < kBands; ++b) {
        if (bands[b] == nullptr) continue;
        Audio_EffectSetSubEffect(id, b, bands[b]->CreateDSPInstance());
    }
    return id;
}

// Makes the struct for a type and fills it from p, where null means defaults; an unknown type
// gives null. The EQ calls this again for its bands, one level deep only, since no band type is
// itself an EQ.
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, OVObjectBase* p)
{
    if (type < 0 || type >= AUDIO_EFFECT_TYPE_COUNT) return nullptr;
    if (type != AUDIO_EFFECT_EQ) {
        auto* effect = new AudioEffectStruct(type);
        GCContextScope filling(effect);
        ApplyParams(effect, p);
        return effect;
    }
    auto* eq = new EQEffectStruct();
    GCContextScope filling(eq);
    ApplyParams(eq, p);
    // The shaped default curve without a parameter struct; flat gains when
    // one was given without that band.
    const double shapedGains[EQEffectStruct::kBands] = {0, DbToLinear(12), DbToLinear(-24), 1, 1, 1, DbToLinear(18), 0};
    const double frequencies[EQEffectStruct::kBands] = {10, 200, 500, 1000, 2000, 3000, 5000, 20000};
    for (int32_t b = 0; b < EQEffectStruct::kBands; ++b) {
        OVObjectBase* bandParams = nullptr;
        if (p != nullptr && JS_HasProperty(p, kBandNames[b])) {
            RValue value;
            RValue_InitUndefined(&value);
            JS_GetProperty(p, &value, kBandNames[b]);
            // A band member that is not an object counts as not given, and the band then gets the
            // stock frequency and gain.
            if (RValue_Kind(&value) == VALUE_OBJECT) bandParams = value.obj;
            RValue_Release(&value);
        }
        AudioEffectStruct* band = AudioEffectStruct_Create(kBandTypes[b], bandParams);
        eq->bands[b] = band;
        // Tells the collector of the new reference, as the EQ was already registered when the band
        // was stored.
        GC_WriteBarrier(eq, band);
        // A band with its own struct keeps what ApplyParams set, with parameter defaults for
        // missing members and not the stock values below.
        if (bandParams != nullptr) continue;
        // Without p, band 2 gets 500 and a gain of about 0.063; with a p that lacks "eq1" it gets
        // 500 and gain 1. SetParam still limits the frequency to half the output rate.
        band->SetParam(1, static_cast<float>(frequencies[b]));
        if (b == 0 || b == EQEffectStruct::kBands - 1) {
            band->SetParam(2, 1.0f);
        } else {
            band->SetParam(3, static_cast<float>(p == nullptr ? shapedGains[b] : 1.0));
        }
    }
    return eq;
}

void AudioEffectStructs_Reset()
{
    // Only forgets the pointers and frees nothing. The next struct of a type then has its
    // prototype slot filled anew.
    for (EffectClass& effectClass : s_classes) effectClass.prototype = nullptr;
}
