// A sprite's nine-slice settings belong to the collector: the sprite keeps
// them alive while it holds them, and lets them go when it detaches them or
// is cleared.
#include <gtest/gtest.h>

#include "runner/assets/nineslice_data.h"
#include "runner/assets/sprite.h"
#include "tests/core/gc/gc_test_world.h"

namespace sprite_nineslice_link_test {

class SpriteNineSliceLink : public gc_test::World {
protected:
    static void CollectEverything()
    {
        GC_Collect(GC_NUM_GENERATIONS - 1);
        GC_WaitForThread();
        GC_DecRefPass();
    }
};

TEST_F(SpriteNineSliceLink, TheSpriteKeepsItsSettingsAliveUntilItLetsGo)
{
    const struct {
        const char* name;
        void (*letGo)(CSprite& sprite);
    } cases[] = {
        {"detached", [](CSprite& sprite) { sprite.SetNineSlice(nullptr); }},
        {"cleared", [](CSprite& sprite) { sprite.Clear(); }},
        {"replaced", [](CSprite& sprite) { sprite.SetNineSlice(new CNineSliceData()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite sprite;
        auto* settings = new CNineSliceData();
        gc_test::Watch watch(settings);
        sprite.SetNineSlice(settings);
        CollectEverything();
        ASSERT_TRUE(watch.Alive()) << "no script holds it, the sprite does";
        EXPECT_EQ(sprite.nineSlice, settings);
        c.letGo(sprite);
        CollectEverything();
        EXPECT_FALSE(watch.Alive());
        EXPECT_NE(sprite.nineSlice, settings);
    }
}

}  // namespace sprite_nineslice_link_test
