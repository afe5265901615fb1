// The render-state manager: dirty bits that follow the applied values, the
// flush into the device-state block, and the state stack's bounds.
#include <gtest/gtest.h>

#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/shell/frame.h"
#include "runner/shell/render_states.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/runner_fixture.h"

namespace {

// Drives the global render-state manager and checks what reaches the device-state block. Set calls
// change the live values and their dirty bits, Flush carries the changes into g_DeviceStateBlock
// and marks groups in g_StateManager.dirty, and pushes and pops save and restore the live set.
// SetUp constructs, flushes and then zeroes the group bits, so a test starts from applied defaults
// with nothing pending. The stack's complaints are read from the fixture's console.
class RenderStateManagerTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_OutputConsole = &console;
        RenderStateManager_Construct();
        // The flush can mark groups itself, so the bits are cleared after it; the other way round
        // a test could start with groups already marked.
        m.Flush();
        g_StateManager.dirty = 0;
    }
    void TearDown() override { RenderStateManager_Construct(); }

    // Every render state and sampler slot set to a value of its own.
    void SetAll(uint32_t base)
    {
        // Render states get base + id and samplers base + 100 + stage * 10 + kind, so with base
        // 1000 stage 3, kind 2 holds 1132. The values stay distinct as long as there are at most
        // 100 render states and 10 sampler kinds.
        for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) m.SetRenderState(id, base + static_cast<uint32_t>(id));
        for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
            for (int32_t kind = 0; kind < SAMPLER_STATE_KINDS; ++kind)
                m.SetSamplerState(stage, kind, base + 100u + static_cast<uint32_t>(stage * 10 + kind));
    }
    // Must use the same formula as SetAll, with the base of the set that is expected back.
    void ExpectAll(uint32_t base)
    {
        for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id)
            EXPECT_EQ(m.GetRenderState(id), base + static_cast<uint32_t>(id)) << "render state " << id;
        for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
            for (int32_t kind = 0; kind < SAMPLER_STATE_KINDS; ++kind)
                EXPECT_EQ(m.GetSamplerState(stage, kind), base + 100u + static_cast<uint32_t>(stage * 10 + kind))
                    << "stage " << stage << " kind " << kind;
    }

    // The global itself and not a local manager, because GR_SetBlendMode and the Shell functions
    // take no manager and their effect is read through m.
    RenderStateManager& m = g_RenderStateManager;
    LineConsole console;
};

TEST_F(RenderStateManagerTest, DefaultsMatchTheStateTables)
{
    struct Case {
        int32_t id;
        uint32_t value;
    };
    // Float states are kept as their bits: 0x3F800000 is 1.0f.
    for (const Case& c : {Case{RS_FILLMODE, 3}, Case{RS_ZWRITEENABLE, 1}, Case{RS_SRCBLEND, 5}, Case{RS_DESTBLEND, 6},
                          Case{RS_ZFUNC, 4}, Case{RS_BLENDENABLE, 1}, Case{RS_FOGEND, 0x3F800000u},
                          Case{RS_COLORWRITEENABLE, 15}, Case{RS_STENCILFUNC, 8}, Case{RS_STENCILREADMASK, 0xFFFFFFFFu},
                          Case{RS_SRCBLENDALPHA, 5}, Case{RS_DESTBLENDALPHA, 6}})
        EXPECT_EQ(m.GetRenderState(c.id), c.value) << c.id;
    // The mip limit is a float stored as bits, while the anisotropy below is a plain integer, so
    // the two 16s are different words.
    EXPECT_EQ(m.GetSamplerState(7, SS_MAXMIP), RenderState_FloatBits(16.0f));
    EXPECT_EQ(m.GetSamplerState(7, SS_MAXANISO), 16u);
    EXPECT_EQ(m.GetSamplerState(3, SS_MIPENABLE), 2u);
}

TEST_F(RenderStateManagerTest, SettingBackToTheAppliedValueLeavesNothingDirty)
{
    m.SetRenderState(RS_SRCBLEND, 2);
    EXPECT_NE(m.DirtySummary(), 0u);
    // 5 is the default that SetUp's flush applied. Setting it again clears the dirty bit at once,
    // without waiting for a flush.
    m.SetRenderState(RS_SRCBLEND, 5);
    EXPECT_EQ(m.DirtySummary(), 0u);
    m.Flush();
    EXPECT_EQ(g_StateManager.dirty, 0u) << "a flush with nothing dirty reaches the device-state block";

    // Only the sampler's own bit clears: stage 0's change is still sent.
    m.SetSamplerState(0, SS_MAGFILTER, 0);
    m.SetSamplerState(3, SS_ADDRESSV, 0);
    m.SetSamplerState(3, SS_ADDRESSV, 1);
    EXPECT_FALSE(m.SamplerDirty(3, SS_ADDRESSV));
    EXPECT_TRUE(m.SamplerDirty(0, SS_MAGFILTER));
    // One bit is left, for stage 0's filter; stage 3's change was undone and no longer counts.
    EXPECT_EQ(m.DirtySummary(), 1u);
    m.Flush();
    EXPECT_EQ(g_DeviceStateBlock.magFilter[0], 0u);
    // The flush also moves the applied value on to 0, so from here a set back to the old filter
    // would count as a change.
    EXPECT_EQ(m.GetAppliedSamplerState(0, SS_MAGFILTER), 0u);
    EXPECT_EQ(m.DirtySummary(), 0u);
}

TEST_F(RenderStateManagerTest, OutOfRangeIdsStagesAndKindsAreIgnored)
{
    // Reads outside the range give 0, and the sets below must leave no dirty bit behind.
    EXPECT_EQ(m.GetRenderState(36), 0u);
    EXPECT_EQ(m.GetRenderState(-1), 0u);
    m.SetRenderState(36, 7);
    m.SetSamplerState(8, 0, 0);
    m.SetSamplerState(0, 10, 0);
    m.SetSamplerState(-1, 0, 0);
    EXPECT_EQ(m.DirtySummary(), 0u);
    EXPECT_EQ(m.GetSamplerState(8, 0), 0u);
}

TEST_F(RenderStateManagerTest, FlushWritesTheBlockAndMarksItsGroups)
{
    m.SetRenderState(RS_DESTBLENDALPHA, 4);
    m.SetRenderState(RS_FOGSTART, RenderState_FloatBits(2.5f));
    m.SetRenderState(RS_STORED_3, 9);  // stored only: no group
    m.Flush();
    EXPECT_EQ(g_DeviceStateBlock.destBlendAlpha, 4u);
    // The manager holds the bits of 2.5f, the block the float itself.
    EXPECT_EQ(g_DeviceStateBlock.fogStart, 2.5f);
    // An exact match, so the stored-only state must not have added a bit of its own.
    EXPECT_EQ(g_StateManager.dirty, static_cast<uint32_t>(STATE_DIRTY_BLEND | STATE_DIRTY_FOG_LIGHTING));

    // Cleared so that the bits seen next come from ApplyAll alone, which marks groups although
    // nothing changed since the flush.
    g_StateManager.dirty = 0;
    m.ApplyAll();
    // Inside the mask a single bit, 0x4000, has to stay clear; bits outside it are not checked.
    EXPECT_EQ(g_StateManager.dirty & 0x700Eu, 0x300Eu) << "every group is sent again; no sampler stage is textured";
}

// Every render state and sampler slot comes back from the stack.
TEST_F(RenderStateManagerTest, PushAndPopRestoreEveryState)
{
    SetAll(1000);
    m.PushStates();
    // The second set shares no value with the first, so a slot the pop missed would still show a
    // number above 5000.
    SetAll(5000);
    m.PopStates(false);
    ExpectAll(1000);
    EXPECT_EQ(m.StackDepth(), 0);
    EXPECT_EQ(console.text, "");
}

TEST_F(RenderStateManagerTest, ThirtyOneLevelsRestoreAndFurtherPushesOverwriteTheLast)
{
    // Level n is pushed while the reference value is n, so the pops further down must count from
    // 30 back to 0.
    for (uint32_t level = 0; level < 31; ++level) {
        m.SetRenderState(RS_ALPHATESTREF, level);
        m.PushStates();
    }
    EXPECT_EQ(m.StackDepth(), 31);
    EXPECT_EQ(console.text, "");
    m.SetRenderState(RS_ALPHATESTREF, 99);
    // The 32nd push only reports: the depth stays at 31 and no later pop gives 99, the first one
    // returning 30.
    m.PushStates();
    EXPECT_EQ(console.text, "GPU state stack has run out of space\n");
    EXPECT_EQ(m.StackDepth(), 31);
    for (int32_t level = 30; level >= 0; --level) {
        m.PopStates(false);
        EXPECT_EQ(m.GetRenderState(RS_ALPHATESTREF), static_cast<uint32_t>(level));
    }
    console.text.clear();
    m.SetRenderState(RS_ALPHATESTREF, 77);
    // A pop on the empty stack still restores, taking entry 0 again, so 77 becomes 0 and the depth
    // does not go negative.
    m.PopStates(false);
    EXPECT_EQ(console.text, "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(m.GetRenderState(RS_ALPHATESTREF), 0u) << "entry 0 is restored again";
    EXPECT_EQ(m.StackDepth(), 0);
}

TEST_F(RenderStateManagerTest, PeekPrevStateReadsTheLatestPush)
{
    // The live value here is the default 4, so the 0 shows that an empty stack does not fall back
    // to it.
    EXPECT_EQ(m.PeekPrevState(RS_ZFUNC), 0u);
    EXPECT_EQ(console.text, "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    m.SetRenderState(RS_ZFUNC, 7);
    m.PushStates();
    m.SetRenderState(RS_ZFUNC, 2);
    // Gives the pushed 7 and not the live 2. An id out of range reads as 0 even with an entry on
    // the stack.
    EXPECT_EQ(m.PeekPrevState(RS_ZFUNC), 7u);
    EXPECT_EQ(m.PeekPrevState(36), 0u);
}

TEST_F(RenderStateManagerTest, ForgetTextureClearsLiveAndStackedSlots)
{
    // Made-up addresses that are only stored and compared; a manager that looked inside a texture
    // would crash on them.
    Texture* texture = reinterpret_cast<Texture*>(0x1000);
    Texture* other = reinterpret_cast<Texture*>(0x2000);
    m.SetTexture(2, texture);
    m.SetTexture(3, other);
    m.PushStates();
    m.ForgetTexture(texture);
    EXPECT_EQ(m.GetTexture(2), nullptr);
    EXPECT_EQ(m.GetTexture(3), other);
    EXPECT_EQ(m.StackEntry(0).textures[2], nullptr);
    EXPECT_EQ(m.StackEntry(0).textures[3], other);
    // Stage 2 now differs from its stacked null, so the pop below shows whether textures were
    // restored.
    m.SetTexture(2, other);
    m.PopStates(false);
    EXPECT_EQ(m.GetTexture(2), other) << "a pop without textures keeps the bound ones";
}

TEST_F(RenderStateManagerTest, BlendModesSetColourAndAlphaFactors)
{
    struct Case {
        int32_t mode;
        uint32_t src, dest;
    };
    // Mode 0 follows mode 3, so it has to replace the factors 1 and 4 with 5 and 6. The unlisted
    // mode 9 ends with the same pair.
    for (const Case& c : {Case{1, 5, 2}, Case{2, 5, 4}, Case{3, 1, 4}, Case{0, 5, 6}, Case{9, 5, 6}}) {
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(m.GetRenderState(RS_SRCBLEND), c.src) << c.mode;
        EXPECT_EQ(m.GetRenderState(RS_DESTBLEND), c.dest) << c.mode;
        EXPECT_EQ(m.GetRenderState(RS_SRCBLENDALPHA), c.src) << c.mode;
        EXPECT_EQ(m.GetRenderState(RS_DESTBLENDALPHA), c.dest) << c.mode;
    }
}

// The run's states: the set in force once the game is prepared waits at the
// bottom of the stack, the game start puts it back (and keeps it there), and
// every frame start sends all states again, mending what drawing changed on
// the device behind the manager's back.
TEST_F(RenderStateManagerTest, TheRunKeepsItsPreparedStatesAndEachFrameSendsAllAgain)
{
    m.SetRenderState(RS_BLENDENABLE, 0);
    m.Flush();
    Shell_SaveRenderStates();
    EXPECT_EQ(m.StackDepth(), 1);
    m.SetRenderState(RS_BLENDENABLE, 1);
    // Puts the saved 0 back over the 1 and leaves the depth at 1, so the prepared set is still
    // there for a later pop.
    Shell_RestoreRenderStates();
    EXPECT_EQ(m.GetRenderState(RS_BLENDENABLE), 0u);
    EXPECT_EQ(m.StackDepth(), 1);
    // A game popping once more than it pushed gets the prepared set, quietly.
    m.SetRenderState(RS_BLENDENABLE, 1);
    m.PopStates(false);
    EXPECT_EQ(m.GetRenderState(RS_BLENDENABLE), 0u);
    EXPECT_EQ(console.text, "");

    m.SetSamplerState(3, SS_MAGFILTER, 1);
    m.Flush();
    // Written straight into the block, so the manager has no dirty bit for either value and a
    // plain Flush would skip both.
    g_DeviceStateBlock.blendEnable = 1;
    g_DeviceStateBlock.magFilter[3] = 0;
    g_StateManager.dirty = 0;
    Run_FrameStartStates();
    EXPECT_EQ(g_DeviceStateBlock.blendEnable, 0);
    EXPECT_EQ(g_DeviceStateBlock.magFilter[3], 1u);
    EXPECT_NE(g_StateManager.dirty & STATE_DIRTY_BLEND, 0u);
}

}  // namespace
