// Particles made directly at a point of a system.
#include <cstddef>
#include <cstdint>

#include "runner/core/console.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_particles.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"

namespace {

// Puts particles at a point of a system without the caller naming an emitter. Both public
// functions meet in DirectCreate, which checks system, type and number, takes the first emitter
// that is enabled and created, or makes one, and passes it to Particle_Create.
void DirectCreate(int32_t system, float x, float y, int32_t type, bool hasColour, uint32_t colour, int32_t number)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        g_DebugConsole->Output("part_particles_create :: particle system does not exist!");
        return;
    }
    if (!ParticleType_Exists(type)) {
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!");
        return;
    }
    // Tested before the search, so a zero or negative number never adds an emitter.
    if (number < 1) return;
    int32_t slot = -1;
    for (size_t i = 0; i < s->emitters.size() && slot < 0; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->created) slot = static_cast<int32_t>(i);
    if (slot < 0) slot = ParticleEmitter_Create(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, slot);
    // Also catches the case where no emitter could be made above.
    if (e == nullptr) return;
    Particle_Create(s, e, x, y, type, number, hasColour, colour);
}

}  // namespace

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number)
{
    // The 0 is a filler; hasColour false marks it as not given.
    DirectCreate(system, x, y, type, false, 0, number);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    // The flag, not the value, marks a colour as given, so black (0) works.
    DirectCreate(system, x, y, type, true, colour, number);
}
