// Systems built from a particle-system asset, and bursts of an asset's
// emitters into an existing system.
#include <cstdint>
#include <vector>

#include "runner/core/console.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/layer.h"

namespace {

// The asset's settings and emitters given to a new system.
void FillFromAsset(int32_t system, int32_t asset, const CParticleSystemAsset* a)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    s->assetIndex = asset;
    // The asset stores a number where the system stores a flag: 0 gives true, and other values
    // give false.
    s->oldToNew = a->drawOrder == 0;
    s->globalSpace = a->globalSpace;
    // The last emitter asset becomes emitter 0, drawn first.
    for (auto i = static_cast<int32_t>(a->emitters.size()) - 1; i >= 0; --i) {
        const CParticleEmitter* t = ParticleEmitterAsset_Get(a->emitters[static_cast<size_t>(i)]);
        // The skip comes before ParticleEmitter_Create, so a missing emitter leaves no gap: when
        // the middle one of three is missing, the other two become emitters 0 and 1.
        if (t == nullptr) {
            g_DebugConsole->Output("Particle system asset %d names emitter %d, which does not exist\n", asset,
                                   a->emitters[static_cast<size_t>(i)]);
            continue;
        }
        const int32_t index = ParticleEmitter_Create(system);
        CParticleEmitter* e = ParticleEmitter_Get(system, index);
        // Both emitters now point at the same text, which the asset owns and ParticleAssets_Free
        // deletes.
        e->name = t->name;
        e->enabled = t->enabled;
        e->mode = t->mode;
        e->number = t->number;
        e->relative = t->relative;
        e->distribution = t->distribution;
        e->shape = t->shape;
        e->xmin = t->xmin;
        e->xmax = t->xmax;
        e->ymin = t->ymin;
        e->ymax = t->ymax;
        e->particleType = t->particleType;
        e->delay_min = static_cast<float>(t->delay_min);
        e->delay_max = static_cast<float>(t->delay_max);
        e->delay_unit = t->delay_unit;
        // The restart has to follow the three delay assignments above, and delayCountdown is
        // tested below to decide on a burst.
        ParticleEmitter_RestartDelay(e);
        e->interval_min = static_cast<float>(t->interval_min);
        e->interval_max = static_cast<float>(t->interval_max);
        e->interval_unit = t->interval_unit;
        ParticleEmitter_RestartInterval(e);
        // A disabled emitter keeps its slot and its settings, but starts no stream and emits no
        // burst here.
        if (!e->enabled) continue;
        if (e->mode == 0)
            ParticleEmitter_SetStream(system, index, e->particleType, e->number);
        else if (e->delayCountdown <= 0.0)
            ParticleEmitter_Burst(system, index, e->particleType, e->number);
    }
}

}  // namespace

int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element)
{
    // The asset is looked up first, so an unknown index returns -1 before an element is placed or
    // a system is made.
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr) return -1;
    int32_t system = -1;
    // With an element from the caller, layerId is ignored and the system is created with layer -1;
    // otherwise an element is placed on layerId first.
    if (element != nullptr) {
        system = ParticleSystem_Create(-1, persistent, element);
    } else {
        element = ParticleSystem_PlaceElement(layerId);
        if (element == nullptr) return -1;
        system = ParticleSystem_Create(layerId, persistent, element);
    }
    FillFromAsset(system, asset, a);
    return system;
}

int32_t ParticleSystem_CreateFromAssetUnplaced(int32_t asset, bool persistent)
{
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr) return -1;
    const int32_t system = ParticleSystem_Create(-1, persistent, nullptr);
    if (system < 0) return -1;
    FillFromAsset(system, asset, a);
    return system;
}

void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        g_DebugConsole->Output("part_particles_burst :: particle system does not exist!");
        return;
    }
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr) {
        g_DebugConsole->Output("part_particles_burst :: particle system asset does not exist!");
        return;
    }
    // Emitters already enabled in the system are reused, and new ones are created until there is
    // one target for each emitter of the asset. Nothing here destroys the added ones afterwards.
    std::vector<int32_t> targets;
    for (size_t i = 0; i < s->emitters.size(); ++i)
        if (s->emitters[i]->enabled) targets.push_back(static_cast<int32_t>(i));
    const size_t n = a->emitters.size();
    while (targets.size() < n) targets.push_back(ParticleEmitter_Create(system));
    // The asset's list is walked backwards, as in FillFromAsset. With three asset emitters and
    // live emitters 0 and 2 enabled, the asset's last goes to 0, its middle one to 2 and its first
    // to a newly created one.
    for (size_t i = 0; i < n; ++i) {
        const CParticleEmitter* t = ParticleEmitterAsset_Get(a->emitters[n - 1 - i]);
        // A skipped emitter still uses up its target, so the pairing of the others does not shift.
        if (t == nullptr || !t->enabled) continue;
        // The region is passed as a corner and a size: xmin -16, xmax 16 and x 100 give a left
        // edge of 84 and a width of 32.
        ParticleEmitter_Emit(system, targets[i], t->xmin + x, t->ymin + y, t->xmax - t->xmin, t->ymax - t->ymin,
                             t->shape, t->distribution, t->particleType, t->number);
    }
}
