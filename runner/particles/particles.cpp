// The particle systems as the rest of the runner sees them: start-up,
// shutdown, the step's update and the asset names.
#include "runner/particles/particles.h"

#include <cstdint>

#include "runner/instance/step_phases.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_tables.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"

namespace {

// Joins the particle modules to the rest of the runner, mostly by handing calls on to them.
// Start-up clears the particle state and then points the layer-element and active-list hooks at
// particle functions, through which layers create and draw their systems.
int32_t CreateForElement(CLayerParticleElement* element, int32_t layerId, bool persistent)
{
    return ParticleSystem_CreateFromAsset(element->ps, layerId, persistent, element);
}

// Only assigns pointers, so it can run again, as it does in Particles_Reset.
void InstallHooks()
{
    g_LayerElementHooks.createParticles = CreateForElement;
    g_LayerElementHooks.drawParticles = Particle_DrawLayerElement;
    g_UpdateActiveListsTail = ParticleSystem_ApplyDepthChanges;
}

}  // namespace

void Particles_Startup()
{
    Particle_ClearAll();
    InstallHooks();
}

void Particles_CreateTextures() { Particle_CreateShapeTextures(); }

void Particles_Shutdown()
{
    Effect_Forget();
    Particle_Shutdown();
    ParticleAssets_Free();
}

void Particles_UpdateAll() { ParticleSystem_UpdateAll(); }

void Particles_Reset()
{
    // Shutdown comes first, so the emitter count is zeroed only after the systems have been dealt
    // with.
    Particles_Shutdown();
    g_ParticleEmitterCount = 0;
    InstallHooks();
}

const char* ParticleSystem_GetName(int32_t index)
{
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
    // An index without an asset gives null, so callers must test the name before using it.
    return asset != nullptr ? asset->name : nullptr;
}
