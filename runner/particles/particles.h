// The particle systems as the rest of the runner sees them: start-up and
// shut-down, and the step's update, which advances all of them once after
// the step's event phases. They are still to be built; until then
// particles_null.cpp does nothing.
#pragma once

void Particles_Startup();
void Particles_CreateTextures();
void Particles_Shutdown();
void Particles_UpdateAll();
