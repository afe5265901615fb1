// Test games made with the game-data writer and loaded as the runner's game
// data, and built-ins called through the table the way compiled code calls
// them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tools/gamedata/game_description.h"

namespace test_support {

// Loads the written bytes as the runner's game data, which owns them from
// then on (GameData_Release frees them, whether or not the load succeeded).
// Loading the code registers the built-ins.
inline bool LoadGameBytes(const std::vector<uint8_t>& bytes)
{
    auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    return static_cast<bool>(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
}

inline bool LoadWriterGame(const gamedata::GameDescription& game)
{
    return LoadGameBytes(gamedata::WriteGameData(game));
}

// One argument of a built-in call: a bare number reads best in a test.
struct BuiltinArg {
    BuiltinArg(double number) : value(number) {}           // NOLINT(google-explicit-constructor)
    BuiltinArg(const RValue& built) : value(built) {}      // NOLINT(google-explicit-constructor)
    BuiltinArg(const qwl::Value& built) : value(built) {}  // NOLINT(google-explicit-constructor)
    qwl::Value value;
};

// Calls the named built-in with self as both self and other.
inline qwl::Value CallBuiltin(const char* name, CInstance* self, std::vector<BuiltinArg> arguments)
{
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    for (BuiltinArg& argument : arguments) pointers.push_back(argument.value.get());
    qwl::Value result;
    Builtin_Call(self, self, result.get(), static_cast<int32_t>(pointers.size()), id, pointers.data());
    return result;
}

// A one-frame 16 x 16 sprite colliding by its box; its index.
inline int32_t AddBoxSprite()
{
    auto* sprite = new CSprite();
    sprite->bboxRight = 15.0f;
    sprite->bboxBottom = 15.0f;
    sprite->width = 16;
    sprite->height = 16;
    sprite->frameCount = 1;
    sprite->collisionKind = SPRITE_COLLISION_BOX;
    return Sprite_Add(sprite);
}

// Drops the room, then frees every instance it held, deactivated ones too.
inline void FreeRoomAndInstances(std::unique_ptr<CRoom>& room)
{
    std::vector<CInstance*> instances;
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
            instances.push_back(instance);
    room.reset();
    for (CInstance* instance : instances) {
        // The collector must not keep a freed instance as a root or in a
        // remembered set: a later run of the whole runner in the same process
        // would walk them.
        GC_RemoveRoot(instance);
        GC_ForgetObject(instance);
        instance->PreFree();
        OVObjectBase_Free(instance, false);
    }
}

}  // namespace test_support
