// The particle systems as the rest of the runner sees them: start-up and
// shut-down, and the step's update, which advances all of them once after
// the step's event phases.
#pragma once

void Particles_Startup();
void Particles_CreateTextures();
void Particles_Shutdown();
void Particles_UpdateAll();
// Frees every type, system, asset and shape texture and puts the hooks back (tests).
void Particles_Reset();
