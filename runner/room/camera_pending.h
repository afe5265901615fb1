// What cameras and room drawing reach of areas built later: surfaces,
// layers' element kinds, sprites, particles and sequences.
// runner/room/room_draw_pending.cpp stands in for them until they land.
#pragma once

#include <cstdint>

class CCamera;

// The surface stack forgets a camera that is destroyed.
void GR_Surface_ForgetCamera(CCamera* camera);
