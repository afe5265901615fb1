// The room's physics world: made from the room record when the room asks for
// one, copied without bodies with the room, destroyed with it.
#include <cmath>

#include "runner/gamedata/game_data.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"

void Room_CreatePhysicsWorld(CRoom* room)
{
    const float scale = PhysicsWorld_UsableScale(room->m_pixelsToMetres);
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
