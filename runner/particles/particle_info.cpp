// The info struct of a particle system or asset. An emitter whose type slot
// names no type gets a type struct holding "ind" alone: the type may have
// been destroyed while the emitter kept its index.
#include "runner/particles/particle_info.h"

#include <cstdint>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"

namespace {

// Copies a particle system or asset into nested structs: the general members, an array of
// emitters, and in each emitter a struct for its particle type. Both entry points look up their
// record first and leave the result untouched when there is none, then share the same helpers from
// the array downwards. Each struct starts by releasing what its value held, so every RValue passed
// in must already be initialised, if only to undefined. The members are filled at the time of the
// call, so later changes to the emitters or types call for a new struct.
void InfoNewStruct(RValue* value)
{
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

// Builds a new struct on every call, so two emitters with the same type get separate copies, and
// changing one does not change the other.
void InfoTypeStruct(RValue* value, int32_t index)
{
    InfoNewStruct(value);
    // Fetched only now, since the call above replaces whatever object the value held before.
    OVObjectBase* o = value->obj;
    OVObjectBase_SetMemberInt(o, "ind", index, 0);
    const CParticleType* t = ParticleType_Get(index);
    if (t == nullptr) return;
    OVObjectBase_SetMemberInt(o, "sprite", t->sprite, 0);
    OVObjectBase_SetMemberInt(o, "frame", t->frame, 0);
    OVObjectBase_SetMemberBool(o, "animate", t->animate, 0);
    OVObjectBase_SetMemberBool(o, "stretch", t->stretch, 0);
    OVObjectBase_SetMemberBool(o, "random", t->random, 0);
    OVObjectBase_SetMemberInt(o, "shape", t->shape, 0);
    // The tables pair each member name with its field, so one loop can write all those of a kind.
    // Scripts look members up by these names, so a changed spelling breaks them.
    const struct {
        const char* name;
        float value;
    } reals[] = {{"size_xmin", t->size_xmin},       {"size_xmax", t->size_xmax},       {"size_ymin", t->size_ymin},
                 {"size_ymax", t->size_ymax},       {"size_xincr", t->size_xincr},     {"size_yincr", t->size_yincr},
                 {"size_xwiggle", t->size_xwiggle}, {"size_ywiggle", t->size_ywiggle}, {"xscale", t->xscale},
                 {"yscale", t->yscale}};
    for (const auto& r : reals) OVObjectBase_SetMemberReal(o, r.name, r.value, 0);
    // Lifetimes, counts and type indexes are written as integers, apart from the real-valued
    // members, so a whole number belongs in this table and not in the others.
    const struct {
        const char* name;
        int32_t value;
    } ints[] = {{"life_min", t->life_min},       {"life_max", t->life_max},   {"death_type", t->death_type},
                {"death_number", t->death_number}, {"step_type", t->step_type}, {"step_number", t->step_number}};
    for (const auto& r : ints) OVObjectBase_SetMemberInt(o, r.name, r.value, 0);
    const struct {
        const char* name;
        float value;
    } motion[] = {{"speed_min", t->speed_min},   {"speed_max", t->speed_max},   {"speed_incr", t->speed_incr},
                  {"speed_wiggle", t->speed_wiggle}, {"dir_min", t->dir_min},     {"dir_max", t->dir_max},
                  {"dir_incr", t->dir_incr},     {"dir_wiggle", t->dir_wiggle}, {"grav_amount", t->grav_amount},
                  {"grav_dir", t->grav_dir},     {"ang_min", t->ang_min},       {"ang_max", t->ang_max},
                  {"ang_incr", t->ang_incr},     {"ang_wiggle", t->ang_wiggle}};
    for (const auto& r : motion) OVObjectBase_SetMemberReal(o, r.name, r.value, 0);
    OVObjectBase_SetMemberBool(o, "ang_relative", t->ang_relative, 0);
    // The names count from 1 and the array from 0: color1 is colour[0]. Unlike the other whole
    // numbers, the colours go out as reals.
    OVObjectBase_SetMemberReal(o, "color1", t->colour[0], 0);
    OVObjectBase_SetMemberReal(o, "color2", t->colour[1], 0);
    OVObjectBase_SetMemberReal(o, "color3", t->colour[2], 0);
    OVObjectBase_SetMemberReal(o, "alpha1", t->alpha1, 0);
    OVObjectBase_SetMemberReal(o, "alpha2", t->alpha2, 0);
    OVObjectBase_SetMemberReal(o, "alpha3", t->alpha3, 0);
    OVObjectBase_SetMemberBool(o, "additive", t->additive, 0);
}

void InfoEmitterStruct(RValue* value, const CParticleEmitter& e)
{
    InfoNewStruct(value);
    OVObjectBase* o = value->obj;
    // Emitters made at run time have a null name, as resetting clears it; they show an empty
    // string.
    OVObjectBase_SetMemberString(o, "name", e.name != nullptr ? e.name : "", 0);
    OVObjectBase_SetMemberInt(o, "mode", e.mode, 0);
    OVObjectBase_SetMemberReal(o, "number", e.number, 0);
    OVObjectBase_SetMemberBool(o, "relative", e.relative, 0);
    OVObjectBase_SetMemberReal(o, "delay_min", e.delay_min, 0);
    OVObjectBase_SetMemberReal(o, "delay_max", e.delay_max, 0);
    OVObjectBase_SetMemberInt(o, "delay_unit", e.delay_unit, 0);
    OVObjectBase_SetMemberReal(o, "interval_min", e.interval_min, 0);
    OVObjectBase_SetMemberReal(o, "interval_max", e.interval_max, 0);
    OVObjectBase_SetMemberInt(o, "interval_unit", e.interval_unit, 0);
    OVObjectBase_SetMemberReal(o, "xmin", e.xmin, 0);
    OVObjectBase_SetMemberReal(o, "xmax", e.xmax, 0);
    OVObjectBase_SetMemberReal(o, "ymin", e.ymin, 0);
    OVObjectBase_SetMemberReal(o, "ymax", e.ymax, 0);
    OVObjectBase_SetMemberInt(o, "distribution", e.distribution, 0);
    OVObjectBase_SetMemberInt(o, "shape", e.shape, 0);
    OVObjectBase_SetMemberBool(o, "enabled", e.enabled, 0);
    RValue type;
    // Needed before InfoTypeStruct, which begins by releasing this value; without it the release
    // would work on uninitialised memory.
    RValue_InitUndefined(&type);
    // The type is looked up by its current index, so the struct shows the settings as they are
    // now, not as they were when the stream was set.
    InfoTypeStruct(&type, e.particleType);
    OVObjectBase_SetMemberValue(o, "parttype", &type, 0);
    // Gives up the local hold on the type struct, and so must come after the member has been set.
    RValue_Release(&type);
}

// Takes the emitters as a plain list of pointers, so live systems and assets can share it. No
// pointer may be null, as each one is dereferenced.
void InfoEmitterArray(OVObjectBase* info, const std::vector<const CParticleEmitter*>& emitters)
{
    RValue array;
    RValue_InitUndefined(&array);
    array.arr = Array_Create();
    array.flags = 0;
    // The value is put together by hand: it counts as an array only once pointer, flags and kind
    // are all set.
    array.kind = VALUE_ARRAY;
    array.arr->m_ownerTag = g_CurrentArrayOwner;
    const auto count = static_cast<int32_t>(emitters.size());
    // With no emitters nothing is allocated, and the member is still written, as an array of
    // length 0.
    if (count > 0)
        array.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    array.arr->m_length = count;
    for (int32_t i = 0; i < count; ++i) {
        RValue* item = &array.arr->m_pItems[i];
        // Each item is made undefined before it is filled, since building a struct first releases
        // the old content.
        RValue_InitUndefined(item);
        InfoEmitterStruct(item, *emitters[static_cast<size_t>(i)]);
    }
    OVObjectBase_SetMemberValue(info, "emitters", &array, 0);
    RValue_Release(&array);
}

}  // namespace

void ParticleInfo_BuildSystem(RValue* result, int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    InfoNewStruct(result);
    OVObjectBase* info = result->obj;
    // A system that came from no asset finds none here and gets an empty name.
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(s->assetIndex);
    OVObjectBase_SetMemberString(info, "name", asset != nullptr && asset->name != nullptr ? asset->name : "", 0);
    OVObjectBase_SetMemberReal(info, "xorigin", s->xorigin, 0);
    OVObjectBase_SetMemberReal(info, "yorigin", s->yorigin, 0);
    OVObjectBase_SetMemberBool(info, "oldtonew", s->oldToNew, 0);
    OVObjectBase_SetMemberBool(info, "global_space", s->globalSpace, 0);
    // Takes every slot, including destroyed ones, so a position in the array equals the emitter
    // index that the other calls use.
    std::vector<const CParticleEmitter*> emitters(s->emitters.begin(), s->emitters.end());
    InfoEmitterArray(info, emitters);
}

void ParticleInfo_BuildAsset(RValue* result, int32_t index)
{
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
    if (asset == nullptr) return;
    InfoNewStruct(result);
    OVObjectBase* info = result->obj;
    OVObjectBase_SetMemberString(info, "name", asset->name != nullptr ? asset->name : "", 0);
    // The origin goes out as integers here but as reals for a live system.
    OVObjectBase_SetMemberInt(info, "xorigin", asset->xorigin, 0);
    OVObjectBase_SetMemberInt(info, "yorigin", asset->yorigin, 0);
    // The asset stores an order number where the live system has a flag; 0 is the value reported
    // as old to new.
    OVObjectBase_SetMemberBool(info, "oldtonew", asset->drawOrder == 0, 0);
    OVObjectBase_SetMemberBool(info, "global_space", asset->globalSpace, 0);
    std::vector<const CParticleEmitter*> emitters;
    // Indexes without a record are left out, so the array can be shorter than the asset's own
    // list: with three indexes and the second missing, the third emitter appears at position 1.
    for (const int32_t e : asset->emitters)
        if (const CParticleEmitter* record = ParticleEmitterAsset_Get(e)) emitters.push_back(record);
    InfoEmitterArray(info, emitters);
}
