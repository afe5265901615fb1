// Particle systems as the step sees them: all of them advance once, after
// the step's event phases. They land in a later wave; until then
// particles_null.cpp does nothing.
#pragma once

void Particles_UpdateAll();
