// The particle systems' start-up and shut-down.
#pragma once

void Particles_Startup();
void Particles_CreateTextures();
void Particles_Shutdown();
