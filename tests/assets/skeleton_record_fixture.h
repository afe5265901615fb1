// A skeleton sprite made from the runtime's hand-made fixture (or another
// JSON text over its atlas), for the tests of skeleton records.
#pragma once

#include <cstring>
#include <memory>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/skeleton/skeleton_types.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_record {

struct SkeletonSpriteFixture {
    CSprite sprite;
    explicit SkeletonSpriteFixture(const char* json = skeleton_fixture::kJson)
    {
        const SkelPageHooks saved = g_SkelPageHooks;
        g_SkelPageHooks = SkelPageHooks{};
        auto* data = new CSkeletonSprite();
        data->ParseLoaded(skeleton_fixture::kAtlas, sizeof skeleton_fixture::kAtlas - 1, json,
                          static_cast<uint32_t>(std::strlen(json)), "", nullptr);
        g_SkelPageHooks = saved;
        sprite.AdoptSkeleton(data);
        sprite.playbackSpeedType = 1;  // frames per game frame: the game speed drives it
    }
    std::unique_ptr<CSkeletonInstance> Record() { return std::unique_ptr<CSkeletonInstance>(Skeleton_CreateInstance(&sprite)); }
};

// The game speed for a test's life.
struct GameSpeed {
    double saved;
    explicit GameSpeed(double fps) : saved(GameClock_GetFPS(&g_GameClock)) { GameClock_SetFPS(&g_GameClock, fps); }
    ~GameSpeed() { GameClock_SetFPS(&g_GameClock, saved); }
};

}  // namespace skeleton_record
