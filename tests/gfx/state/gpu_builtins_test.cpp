// The gpu_* built-ins: what each setter writes, what the getters read back,
// the array forms and their refusals, and whole state sets through the
// state maps and the stack.
#include <cmath>
#include <cstring>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "tests/gfx/state/gpu_test_support.h"

namespace {

using GpuBuiltinsTest = GfxBuiltinsTest;

// Each setter is checked twice, in the state manager and through a getter, so a matching pair of
// mistakes in setter and getter cannot cancel out.
TEST_F(GpuBuiltinsTest, SettersWriteTheirStatesAndGettersReadThemBack)
{
    RenderStateManager& m = g_RenderStateManager;
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        int32_t state;
        uint32_t stored;
        double read;
    };
    // The fractions pin down how flags are read: 0.4 is stored as 0 and 0.6 as 1. Testing for
    // nonzero would fail the first, and cutting to an integer would fail the second.
    const Case cases[] = {
        {"gpu_set_blendenable", 0, "gpu_get_blendenable", RS_BLENDENABLE, 0, 0},
        {"gpu_set_ztestenable", 1, "gpu_get_ztestenable", RS_ZTESTENABLE, 1, 1},
        {"gpu_set_zwriteenable", 0.4, "gpu_get_zwriteenable", RS_ZWRITEENABLE, 0, 0},
        {"gpu_set_alphatestenable", 0.6, "gpu_get_alphatestenable", RS_ALPHATESTENABLE, 1, 1},
        {"gpu_set_alphatestref", 128, "gpu_get_alphatestref", RS_ALPHATESTREF, 128, 128},
        {"gpu_set_zfunc", 7, "gpu_get_zfunc", RS_ZFUNC, 7, 7},
        {"gpu_set_cullmode", 2, "gpu_get_cullmode", RS_CULLMODE, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Num(c.setter, {R(c.value)}), -1.0) << c.setter;
        EXPECT_EQ(m.GetRenderState(c.state), c.stored) << c.setter;
        EXPECT_EQ(Num(c.getter), c.read) << c.getter;
    }
    // A negative fraction shows that both the sign and the part after the point survive.
    Call("gpu_set_depth", {R(-12.5)});
    EXPECT_EQ(Num("gpu_get_depth"), -12.5);

    struct Sampler {
        const char* setter;
        std::vector<double> args;
        int32_t stage, kind;
        uint32_t stored;
    };
    // Setters without `_ext` write all the stages, so each such row looks at just one of them; the
    // `_ext` rows pass the stage first. Repeat is stored inverted: repeat on gives address mode 0,
    // and off gives 1. Bias and mip limits are stored as the bit pattern of a float, not as a
    // converted integer.
    const Sampler samplers[] = {
        {"gpu_set_texfilter", {0}, 7, SS_MINFILTER, 0},
        {"gpu_set_texfilter_ext", {2, 1}, 2, SS_MAGFILTER, 1},
        {"gpu_set_texrepeat", {1}, 5, SS_ADDRESSV, 0},
        {"gpu_set_tex_repeat_ext", {3, 0}, 3, SS_ADDRESSU, 1},
        {"gpu_set_tex_mip_filter", {2}, 6, SS_MIPFILTER, 2},
        {"gpu_set_tex_mip_enable_ext", {1, 0}, 1, SS_MIPENABLE, 0},
        {"gpu_set_tex_mip_bias", {-0.5}, 4, SS_MIPBIAS, RenderState_FloatBits(-0.5f)},
        {"gpu_set_tex_min_mip_ext", {0, 2}, 0, SS_MINMIP, RenderState_FloatBits(2.0f)},
        {"gpu_set_tex_max_mip", {3}, 0, SS_MAXMIP, RenderState_FloatBits(3.0f)},
        {"gpu_set_tex_max_aniso_ext", {6, 4}, 6, SS_MAXANISO, 4},
    };
    // The rows build on each other and nothing is reset between them. The getter checks below read
    // what they left, such as mip filter 2 in stage 6.
    for (const Sampler& s : samplers) {
        std::vector<RValue> args;
        for (double a : s.args) args.push_back(R(a));
        EXPECT_EQ(Num(s.setter, args), -1.0) << s.setter;
        EXPECT_EQ(m.GetSamplerState(s.stage, s.kind), s.stored) << s.setter;
    }
    EXPECT_EQ(m.GetSamplerState(6, SS_MAXANISO), 4u);
    EXPECT_EQ(m.GetSamplerState(5, SS_MAXANISO), 16u) << "an _ext setter writes its own stage only";
    EXPECT_EQ(Num("gpu_get_tex_max_mip"), 3.0);
    EXPECT_EQ(Num("gpu_get_tex_min_mip_ext", {R(0)}), 2.0);
    EXPECT_EQ(Num("gpu_get_tex_mip_filter_ext", {R(6)}), 2.0);
    EXPECT_EQ(Num("gpu_get_tex_filter_ext", {R(2)}), 1.0);
    // Stage 3 holds address mode 1 from its `_ext` row, so the getter has to invert it back to 0.
    EXPECT_EQ(Num("gpu_get_texrepeat_ext", {R(3)}), 0.0);
    EXPECT_EQ(Num("gpu_get_tex_max_aniso_ext", {R(8)}), -1.0) << "a stage outside 0..7 gives the default";
    EXPECT_EQ(Num("gpu_get_texfilter_ext", {R(-1)}), 0.0);

    // Out-of-range stages and anisotropy change nothing and raise nothing.
    EXPECT_EQ(ErrorOf("gpu_set_texfilter_ext", {R(8), R(1)}), "");
    // Here 17 is just above the accepted range. The complaint goes to the console and nothing is
    // thrown. The exact text match also proves that the calls before it, including the one for
    // stage 8, printed nothing.
    EXPECT_EQ(ErrorOf("gpu_set_tex_max_aniso", {R(17)}), "");
    EXPECT_EQ(console.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16");
    EXPECT_EQ(m.GetSamplerState(0, SS_MAXANISO), 16u);
}

TEST_F(GpuBuiltinsTest, BlendModesAndTheirArrayForms)
{
    RenderStateManager& m = g_RenderStateManager;
    struct Case {
        double mode;
        double read;
    };
    // Mode 0 follows 3 so that its 0 cannot be a leftover from the start. Mode 7, beyond the
    // others listed, also reads back as 0.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{0, 0}, Case{7, 0}}) {
        Call("gpu_set_blendmode", {R(c.mode)});
        EXPECT_EQ(Num("gpu_get_blendmode"), c.read) << c.mode;
    }
    Call("gpu_set_blendmode_ext_sepalpha", {R(5), R(6), R(2), R(1)});
    EXPECT_EQ(m.GetRenderState(RS_SEPALPHAENABLE), 1u);
    // Factors set one by one match no simple mode, which the getter reports as -1.
    EXPECT_EQ(Num("gpu_get_blendmode"), -1.0);
    EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 2, 1}));

    // The pair form takes arrays longer than two and ignores the rest. The two factors are used
    // for colour and alpha alike, giving 7, 8, 7, 8, and the separate-alpha flag set by the
    // previous call goes off again.
    Call("gpu_set_blendmode_ext", {Array({7, 8, 9})});
    EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{7, 8, 7, 8}));
    EXPECT_EQ(Reals("gpu_get_blendmode_ext"), (std::vector<double>{7, 8}));
    EXPECT_EQ(m.GetRenderState(RS_SEPALPHAENABLE), 0u);

    // The first value, -1, counts as set and lands in bit 0, so the mask is 1.
    Call("gpu_set_colourwriteenable", {R(-1), R(0), R(0), R(0)});
    EXPECT_EQ(m.GetRenderState(RS_COLORWRITEENABLE), 1u);
    // Written through one spelling and read through the other, which shows that both reach the
    // same state.
    Call("gpu_set_colorwriteenable", {Array({0, 1, 0, 1})});
    EXPECT_EQ(Reals("gpu_get_colourwriteenable"), (std::vector<double>{0, 1, 0, 1}));

    struct Refusal {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    };
    // A lone argument selects the array form, so a single real gets the invalid-array message
    // while three reals get the parameter-count one. The four-value forms want exactly four, so
    // both three and five elements are refused. Some messages name a different function from the
    // one called, and the expected texts follow the messages.
    const Refusal refusals[] = {
        {"gpu_set_blendmode_ext", {Array({1})}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {R(5)}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {R(1), R(2), R(3)}, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha",
         {Array({1, 2, 3, 4, 5})},
         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext_sepalpha",
         {R(1), R(2)},
         "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"},
        {"gpu_set_colourwriteenable",
         {Array({1, 1, 1})},
         "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {R(1)}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {}, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_blendmode", {}, "gpu_set_blendmode() - should be passed a single parameter"},
        {"gpu_set_blendenable",
         {R(1), R(1)},
         "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_ztestenable",
         {},
         "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_zwriteenable",
         {R(1), R(0)},
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_alphatestenable",
         {},
         "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_get_blendmode", {R(1)}, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", {R(1)}, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_enable", {R(1)}, "gpu_get_texmipenable() - shouldn't take any parameters"},
        {"gpu_get_tex_max_aniso_ext", {}, "gpu_get_texmaxaniso_ext() - should take stage index"},
        {"gpu_set_tex_mip_bias_ext",
         {R(1)},
         "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    };
    // Both snapshots start zeroed, because `memcmp` also compares bytes that the capture does not
    // write.
    RenderStateStackEntry before{};
    m.CaptureRequested(&before);
    for (const Refusal& r : refusals) EXPECT_EQ(ErrorOf(r.name, r.args), r.error) << r.name;
    // The flag setters' message holds a form feed (0x0C) between "true" and "alse".
    const std::string flagError = ErrorOf("gpu_set_ztestenable", {});
    // "single true" is 11 characters long, so the form feed sits at offset 11 from the match and
    // the 14 characters "alse parameter" start at 12.
    const size_t truePart = flagError.find("single true");
    ASSERT_NE(truePart, std::string::npos) << flagError;
    EXPECT_EQ(flagError[truePart + 11], '\x0C');
    EXPECT_EQ(flagError.substr(truePart + 12, 14), "alse parameter");
    EXPECT_EQ(flagError.find('\\'), std::string::npos);
    RenderStateStackEntry after{};
    m.CaptureRequested(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "a refused call changes no state";
}

TEST_F(GpuBuiltinsTest, FogSetsItsStatesOnlyWhenEnabled)
{
    Call("gpu_set_fog", {R(1), R(0x123456), R(10), R(50)});
    // The colour comes back with its top byte set to full: 0x123456 becomes 0xFF123456.
    EXPECT_EQ(Reals("gpu_get_fog"), (std::vector<double>{1, 0xFF123456u, 10, 50}));
    // Switching fog off changes only the enable flag. The colour and range passed along are
    // dropped, and the earlier ones stay for the next read.
    Call("gpu_set_fog", {Array({0, 0xABCDEF, 1, 2})});
    EXPECT_EQ(Reals("gpu_get_fog"), (std::vector<double>{0, 0xFF123456u, 10, 50}));
}

// Every state a map carries comes back, whatever was set in between.
TEST_F(GpuBuiltinsTest, StateMapRoundTripRestoresEveryState)
{
    RenderStateManager& m = g_RenderStateManager;
    // The fractions 0.25, 7.5 and -1.25 are exact in a float, so the trip through the map's
    // numbers cannot round them.
    Call("gpu_set_fog", {R(1), R(0xFFFFFF), R(0.25), R(7.5)});
    Call("gpu_set_blendmode_ext_sepalpha", {R(2), R(4), R(7), R(8)});
    Call("gpu_set_tex_mip_bias_ext", {R(5), R(-1.25)});
    // Set straight on the manager, so this state also differs from its start when the map is made.
    m.SetRenderState(RS_ALPHATESTFUNC, 3);
    RenderStateStackEntry taken{};
    m.CaptureRequested(&taken);
    const double map = Num("gpu_get_state");
    const CDS_Map* record = DsMap_Get(static_cast<int32_t>(map));
    ASSERT_NE(record, nullptr);
    // The map has 18 keyed render states plus 80 sampler entries, from 8 stages of 10 kinds each.
    // Adding a key to the table changes this sum.
    EXPECT_EQ(record->Size(), 18 + 80);

    // Filler values overwrite what was captured, so a state that the map fails to bring back still
    // holds 0x55 or 0x66 and is caught below.
    for (int32_t id = 1; id < RENDER_STATE_COUNT; ++id) m.SetRenderState(id, 0x55u);
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
        for (int32_t kind = 0; kind < SAMPLER_STATE_KINDS; ++kind) m.SetSamplerState(stage, kind, 0x66u);
    EXPECT_EQ(Num("gpu_set_state", {R(map)}), -1.0);

    for (const RenderStateKey& key : kRenderStateKeys)
        EXPECT_EQ(m.GetRenderState(key.id), taken.renderStates[key.id]) << key.key;
    EXPECT_EQ(m.GetRenderState(RS_STENCILREF), 0x55u) << "a state without a key is not in the map";
    // The flat index counts kinds within stages: entry 37 is stage 3, kind 7.
    for (int32_t i = 0; i < SAMPLER_STATE_COUNT; ++i)
        EXPECT_EQ(m.GetSamplerState(i / 10, i % 10), taken.samplerStates[i]) << "sampler " << i;

    EXPECT_EQ(ErrorOf("gpu_set_state", {R(map + 1)}), "gpu_set_state() - ds_map index is invalid");
    EXPECT_EQ(ErrorOf("gpu_set_state"), "gpu_set_state() - wrong number of arguments - should take ds_map");
}

TEST_F(GpuBuiltinsTest, StateMapKeysOutsideTheTablesAreIgnored)
{
    RenderStateManager& m = g_RenderStateManager;
    // Good and bad keys are mixed to show that a bad one does not stop the rest. "magfilter8"
    // names a stage past 7, "addressu" has no stage number, and "nonsense" matches no key. The
    // ignored sampler entries carry 0 where the stages hold 1, so a stray write would show.
    const DsMapPair pairs[] = {{"magfilter8", 0.0, nullptr},
                               {"minfilter3", 0.0, nullptr},
                               {"zfunc", 2.0, nullptr},
                               {"addressu", 0.0, nullptr},
                               {"nonsense", 1.0, nullptr}};
    const int32_t map = DsMap_CreateFromPairArray(pairs, 5);
    Call("gpu_set_state", {R(map)});
    EXPECT_EQ(m.GetSamplerState(3, SS_MINFILTER), 0u);
    EXPECT_EQ(m.GetRenderState(RS_ZFUNC), 2u);
    // All stages are checked, because a misread stage number could land on any of them.
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) {
        EXPECT_EQ(m.GetSamplerState(stage, SS_MAGFILTER), 1u);
        EXPECT_EQ(m.GetSamplerState(stage, SS_ADDRESSU), 1u);
    }
}

// Each group the built-ins reach comes back from gpu_pop_state.
TEST_F(GpuBuiltinsTest, PushAndPopStateRestoreEveryGroup)
{
    RenderStateManager& m = g_RenderStateManager;
    struct Group {
        const char* what;
        const char* setter;
        std::vector<double> args;
    };
    // Each value must differ from the state in force when its row runs, or the "changed nothing"
    // check fails. A new group needs a value other than the starting one.
    const Group groups[] = {
        {"blend", "gpu_set_blendmode_ext_sepalpha", {2, 4, 7, 8}},
        {"blend enable", "gpu_set_blendenable", {0}},
        {"depth test", "gpu_set_ztestenable", {1}},
        {"depth write", "gpu_set_zwriteenable", {0}},
        {"depth function", "gpu_set_zfunc", {2}},
        {"cull", "gpu_set_cullmode", {1}},
        {"alpha test", "gpu_set_alphatestenable", {1}},
        {"alpha reference", "gpu_set_alphatestref", {200}},
        {"colour write", "gpu_set_colourwriteenable", {1, 0, 1, 0}},
        {"fog", "gpu_set_fog", {1, 0xFF, 3, 4}},
        {"filter", "gpu_set_texfilter", {0}},
        {"repeat", "gpu_set_texrepeat", {1}},
        {"mip filter", "gpu_set_tex_mip_filter", {2}},
        {"mip enable", "gpu_set_tex_mip_enable", {1}},
        {"mip bias", "gpu_set_tex_mip_bias", {0.5}},
        {"lowest mip", "gpu_set_tex_min_mip", {1}},
        {"highest mip", "gpu_set_tex_max_mip", {4}},
        {"anisotropy", "gpu_set_tex_max_aniso", {2}},
    };
    for (const Group& g : groups) {
        // The whole set is captured, not just the group's own state, so a setter that touches a
        // neighbour is also caught if the pop leaves that change behind.
        RenderStateStackEntry before{};
        m.CaptureRequested(&before);
        Call("gpu_push_state");
        std::vector<RValue> args;
        for (double a : g.args) args.push_back(R(a));
        EXPECT_EQ(ErrorOf(g.setter, args), "") << g.what;
        RenderStateStackEntry changed{};
        m.CaptureRequested(&changed);
        EXPECT_NE(std::memcmp(&before, &changed, sizeof before), 0) << g.what << " changed nothing";
        Call("gpu_pop_state");
        RenderStateStackEntry after{};
        m.CaptureRequested(&after);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << g.what;
        // Each push has been matched by its pop, so no entry carries over into the next row.
        EXPECT_EQ(m.StackDepth(), 0);
    }
    // An empty console shows that no value above was turned down with a printed warning, as an
    // anisotropy of 17 would be.
    EXPECT_EQ(console.text, "");
}

}  // namespace
