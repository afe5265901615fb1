// The room's physics world: made from the room record when the room asks for
// one, copied without bodies with the room, destroyed with it.
#include <cmath>

#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"

void Room_CreatePhysicsWorld(CRoom* room)
{
    float scale = room->m_pixelsToMetres;
    if (!std::isfinite(scale) || scale <= 0.0f) {
        // Every pixel position divides by the scale.
        g_DebugConsole->Output("Room %s: physics scale %g is not positive, using 0.1\n", room->m_name.c_str(),
                               static_cast<double>(scale));
        scale = 0.1f;
    }
    const float speed = g_GameHeader.hasGameSpeed ? g_GameHeader.gameSpeed : static_cast<float>(room->m_speed);
    const int32_t updateSpeed =
        std::isfinite(speed) && std::fabs(speed) < 2147483647.0f ? static_cast<int32_t>(speed) : 0;
    delete room->m_pPhysicsWorld;
    room->m_pPhysicsWorld = new CPhysicsWorld(scale, updateSpeed);
    room->m_pPhysicsWorld->SetGravity(static_cast<float>(room->m_gravityX), static_cast<float>(room->m_gravityY));
}

void Room_CopyPhysicsWorld(CRoom* destination, const CRoom* source)
{
    delete destination->m_pPhysicsWorld;
    destination->m_pPhysicsWorld = new CPhysicsWorld(*source->m_pPhysicsWorld);
}

void Room_DestroyPhysicsWorld(CRoom* room)
{
    delete room->m_pPhysicsWorld;
    room->m_pPhysicsWorld = nullptr;
}
