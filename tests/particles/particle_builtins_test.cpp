// The particle built-ins as game code calls them, in a live room: result
// kinds, the messages for bad references and layers, the number rules of
// streams, direct creation and the info struct.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/random.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "tests/room/layer/layer_builtins_support.h"

namespace particle_builtins_test {

using test_support::BuiltinArg;

// Runs the particle built-ins by name through Call, Num and ErrorOf, on particle tables that are
// global to the process. SetUp fixes the random seed and TearDown empties the system and type
// tables, so that indices start from 0 in the next test; the numbers in the expected error
// messages rest on that. Several tests go past the built-ins and read the emitter records
// directly, using the index in a returned reference.
class ParticleBuiltins : public LayerBuiltinFixture {
protected:
    void SetUp() override
    {
        // The seed is set after the base set-up, so the numbers a test draws do not depend on
        // anything the base did before.
        LayerBuiltinFixture::SetUp();
        Random_Seed(3);
    }
    void TearDown() override
    {
        // Systems go before types, since their emitters refer to types by index, and both go
        // before the base takes the room down.
        ParticleSystem_FreeRecords();
        ParticleType_DestroyAll();
        LayerBuiltinFixture::TearDown();
    }
    // Gives a null pointer for a value that is not a struct, so obj is not read from a value of
    // another kind.
    static RValue* Member(qwl::Value value, const char* name)
    {
        return RValue_Kind(value.get()) == VALUE_OBJECT ? OVObjectBase_FindMember(value->obj, name) : nullptr;
    }
};

TEST_F(ParticleBuiltins, ExistenceAnswersAreRealsForTablesAndABoolForAssets)
{
    const qwl::Value type = Call("part_type_create", {});
    const qwl::Value system = Call("part_system_create", {});
    const struct {
        const char* name;
        std::vector<BuiltinArg> args;
        uint32_t kind;
        double value;
    } cases[] = {
        {"part_type_exists", {type}, VALUE_REAL, 1},
        {"part_type_exists", {42}, VALUE_REAL, 0},
        {"part_system_exists", {system}, VALUE_REAL, 1},
        {"part_system_exists", {-1}, VALUE_REAL, 0},
        {"particle_exists", {0}, VALUE_BOOL, 0},
    };
    for (const auto& c : cases) {
        const qwl::Value result = Call(c.name, c.args);
        // The kind needs its own check: RValue_ToReal turns a real 0 and a false bool into the
        // same number, so the value alone could not tell particle_exists from the other two.
        EXPECT_EQ(RValue_Kind(result.get()), c.kind) << c.name;
        EXPECT_EQ(RValue_ToReal(result.get()), c.value) << c.name;
    }
    EXPECT_EQ(RValue_Kind(type.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(system.get()), static_cast<uint32_t>(REFTYPE_PARTICLE_SYSTEM_INSTANCE));
}

TEST_F(ParticleBuiltins, BadReferencesAndLayersReportTheirMessages)
{
    // This one type takes index 0, which is why the message for type 5 says "max is 1": the
    // maximum is the size of the table, not its highest index.
    Call("part_type_create", {});
    const qwl::Value ps = Call("part_system_create", {});
    // Takes slot 1 and is then destroyed. The table still counts two slots, so the message reads
    // "requested 1 max is 2": an index within the range is refused when its slot is empty.
    const qwl::Value gone = Call("part_system_create", {});
    Call("part_system_destroy", {gone});
    // Makes emitter 0, so the delay and interval rows get past their emitter argument and fail on
    // the unit, here 2 and -1. Emitter 3 is past the single slot.
    Call("part_emitter_create", {ps});
    const struct {
        const char* name;
        std::vector<BuiltinArg> args;
        const char* message;
    } cases[] = {
        {"part_type_shape", {5, 1}, "part_type_shape argument 1 invalid reference to (particle type) - requested 5 max is 1"},
        {"part_system_position", {gone, 0, 0},
         "part_system_position argument 1 invalid reference to (particle system instance) - requested 1 max is 2"},
        {"part_emitter_enable", {ps, 3, 1},
         "part_emitter_enable argument 2 invalid reference to (particle emitter) - requested 3 max is 1"},
        {"part_emitter_delay", {ps, 0, 1, 2, 2}, "part_emitter_delay invalid argument 5 expecting a time source unit"},
        {"part_emitter_interval", {ps, 0, 1, 2, -1},
         "part_emitter_interval invalid argument 5 expecting a time source unit"},
        {"part_system_create_layer", {BuiltinArg(Text("Nowhere"))},
         "part_system_create_layer invalid argument 1 layer name (Nowhere) does not exist"},
        {"part_system_layer", {ps, 77}, "part_system_layer invalid argument 2 layer ID (77) does not exist"},
        {"part_system_create", {4}, "part_system_create particle system resource 4 does not exist"},
        {"effect_create_layer", {BuiltinArg(Text("Nowhere")), 0, 0, 0, 0, 0},
         "effect_create_layer invalid argument 1 layer name (Nowhere) does not exist"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), c.message) << c.name;
    // The unchecked ones stay quiet.
    EXPECT_EQ(ErrorOf("part_system_destroy", {gone}), "");
    // An existence question about a destroyed system is an ordinary question with an answer, so it
    // raises nothing, unlike the setters above.
    EXPECT_EQ(ErrorOf("part_emitter_exists", {gone, 9}), "");
}

TEST_F(ParticleBuiltins, AMissingLayerRaisesTheEffectErrorWhileMessagesGoOn)
{
    // With errors not thrown, the layer message is followed by the runtime
    // error, and nothing is made.
    test_support::CallBuiltin("effect_create_layer", nullptr, {BuiltinArg(Text("Nowhere")), 0, 0, 0, 0, 0});
    EXPECT_EQ(ParticleSystem_Count(), 0);
}

TEST_F(ParticleBuiltins, StreamNumbersAreTruncatedBeforeTheNumberRules)
{
    const qwl::Value type = Call("part_type_create", {});
    // A life of 100000 steps outlasts the longest run of 3000, so no particle dies and the final
    // count is the total ever emitted.
    Call("part_type_life", {type, 100000, 100000});
    const qwl::Value ps = Call("part_system_create", {});
    const qwl::Value e = Call("part_emitter_create", {ps});
    Call("part_emitter_region", {ps, e, 0, 10, 0, 10, 0, 0});
    // A positive number is a count per step: 2.7 becomes 2, giving exactly 20 particles in 10
    // steps. A negative one is a chance: -3.7 becomes -3, one particle in about every three steps,
    // so near 1000 in 3000. Rounding to -4 instead would give 0.25 a step, well outside the
    // tolerance of 0.03.
    const struct {
        double number;
        int32_t steps;
        double perStep;
        double tolerance;
    } cases[] = {{2.7, 10, 2.0, 0.0}, {-3.7, 3000, 1.0 / 3.0, 0.03}};
    for (const auto& c : cases) {
        // The system and emitter are shared by both cases, so particles left from the first would
        // be counted in the second's average.
        Call("part_particles_clear", {ps});
        Call("part_emitter_stream", {ps, e, type, c.number});
        for (int32_t i = 0; i < c.steps; ++i) Call("part_system_update", {ps});
        EXPECT_NEAR(Num("part_particles_count", {ps}) / c.steps, c.perStep, c.tolerance) << c.number;
    }
}

TEST_F(ParticleBuiltins, DirectCreationCountsAndChecksItsType)
{
    const qwl::Value type = Call("part_type_create", {});
    const qwl::Value ps = Call("part_system_create", {});
    // A number of 0 is accepted and makes nothing; the next two calls add 3 and 2, which gives the
    // 5 expected below.
    Call("part_particles_create", {ps, 5, 5, type, 0});
    EXPECT_EQ(Num("part_particles_count", {ps}), 0);
    Call("part_particles_create", {ps, 5, 5, type, 3});
    Call("part_particles_create_colour", {ps, 5, 5, type, 0xFF, 2});
    EXPECT_EQ(Num("part_particles_count", {ps}), 5);
    // The type argument of direct creation, bursts and streams is a checked reference.
    const qwl::Value e = Call("part_emitter_create", {ps});
    // Only type 0 exists, so 9 is out of range, and -1 is refused in the same way rather than
    // taken to mean no type. The argument number in the message follows the signature: the type is
    // fourth in direct creation and third in the emitter calls.
    const struct {
        const char* name;
        std::vector<BuiltinArg> args;
        const char* message;
    } cases[] = {
        {"part_particles_create", {ps, 5, 5, 9, 3},
         "part_particles_create argument 4 invalid reference to (particle type) - requested 9 max is 1"},
        {"part_particles_create_colour", {ps, 5, 5, 9, 0xFF, 3},
         "part_particles_create_colour argument 4 invalid reference to (particle type) - requested 9 max is 1"},
        {"part_emitter_burst", {ps, e, 9, 3},
         "part_emitter_burst argument 3 invalid reference to (particle type) - requested 9 max is 1"},
        {"part_emitter_stream", {ps, e, -1, 3},
         "part_emitter_stream argument 3 invalid reference to (particle type) - requested -1 max is 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), c.message) << c.name;
    // Still 5: the refused calls raised their error before adding any particle.
    EXPECT_EQ(Num("part_particles_count", {ps}), 5);
}

TEST_F(ParticleBuiltins, RgbComponentsOutsideAByteWrapWhileHsvOnesAreClamped)
{
    const qwl::Value ps = Call("part_system_create", {});
    // The six values are a minimum and a maximum for each component, kept equal so that chance
    // plays no part. Red 300 is 256 + 44 and wraps to 44, in the low byte of the colour; blue -1
    // becomes 255, in the third byte. For HSV, saturation 0 with value 255 is white, where a
    // wrapped 44 would have given a dark grey.
    const struct {
        const char* setter;
        int32_t values[6];
        uint32_t colour;
    } cases[] = {
        {"part_type_colour_rgb", {300, 300, 0, 0, -1, -1}, 44u | 255u << 16},  // 300 keeps its low byte, -1 is 255
        {"part_type_colour_hsv", {0, 0, 0, 0, 300, 300}, 0xFFFFFFu},          // value 300 is held at 255
    };
    for (const auto& c : cases) {
        const qwl::Value type = Call("part_type_create", {});
        std::vector<BuiltinArg> args{type};
        for (const int32_t v : c.values) args.emplace_back(v);
        Call(c.setter, args);
        // Both cases use one system, so the old particle must go for particles[0] to be the one
        // just made.
        Call("part_particles_clear", {ps});
        Call("part_particles_create", {ps, 5, 5, type, 1});
        // Direct creation puts its particles in the system's emitter 0, and the reference's v32 is
        // the index of the system's record.
        EXPECT_EQ(ParticleSystem_Get(ps.get()->v32)->emitters[0]->particles[0].colour, c.colour) << c.setter;
    }
}

TEST_F(ParticleBuiltins, InfoOfASystemWithoutAnAsset)
{
    const qwl::Value type = Call("part_type_create", {});
    Call("part_type_life", {type, 7, 9});
    const qwl::Value ps = Call("part_system_create", {});
    // The system's position comes back in the struct as xorigin 12 and yorigin 34.
    Call("part_system_position", {ps, 12, 34});
    const qwl::Value kept = Call("part_emitter_create", {ps});
    Call("part_emitter_stream", {ps, kept, type, 1});
    const qwl::Value orphan = Call("part_emitter_create", {ps});
    const qwl::Value gone = Call("part_type_create", {});
    // The stream is set while the type still exists, because a destroyed type would be refused
    // here. Destroying it afterwards leaves the emitter holding a stale index.
    Call("part_emitter_stream", {ps, orphan, gone, 1});
    Call("part_type_destroy", {gone});  // the emitter's type slot now names nothing
    const qwl::Value info = Call("particle_get_info", {ps});
    ASSERT_EQ(RValue_Kind(info.get()), VALUE_OBJECT);
    const RValue* name = Member(info, "name");
    ASSERT_EQ(RValue_Kind(name), VALUE_STRING);
    EXPECT_STREQ(name->str->m_pText, "");
    EXPECT_EQ(RValue_ToReal(Member(info, "xorigin")), 12);
    EXPECT_EQ(RValue_Kind(Member(info, "oldtonew")), VALUE_BOOL);
    const RValue* emitters = Member(info, "emitters");
    ASSERT_EQ(RValue_Kind(emitters), VALUE_ARRAY);
    // Stops the test on a wrong length, since the items at 0 and 1 are read without a further
    // check.
    ASSERT_EQ(emitters->arr->m_length, 2);
    OVObjectBase* first = OVObjectBase_FindMember(emitters->arr->m_pItems[0].obj, "parttype")->obj;
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(first, "life_max")), 9);
    OVObjectBase* second = OVObjectBase_FindMember(emitters->arr->m_pItems[1].obj, "parttype")->obj;
    // A destroyed type still gets a parttype struct with its old index in "ind", but without the
    // fields that would come from the type's record, such as life_max.
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(second, "ind")), gone.get()->v32);
    EXPECT_FALSE(OVObjectBase_HasVar(second, "life_max"));
    EXPECT_TRUE(OVObjectBase_HasVar(first, "additive"));
    // part_system_get_info gives the same struct.
    EXPECT_EQ(RValue_ToReal(Member(Call("part_system_get_info", {ps}), "yorigin")), 34);
}

// Delay and interval ranges are single-precision numbers, kept as doubles.
TEST_F(ParticleBuiltins, DelayAndIntervalRangesAreReadInSinglePrecision)
{
    const qwl::Value ps = Call("part_system_create", {});
    const qwl::Value e = Call("part_emitter_create", {ps});
    Call("part_emitter_delay", {ps, e, 0.1, 0.3, 0});
    Call("part_emitter_interval", {ps, e, 1.7, 2.9, 0});
    const RValue* emitters = Member(Call("particle_get_info", {ps}), "emitters");
    ASSERT_EQ(RValue_Kind(emitters), VALUE_ARRAY);
    OVObjectBase* info = emitters->arr->m_pItems[0].obj;
    // The expected values are float literals widened to double. 0.1f widens to about 0.1000000015,
    // so the exact comparison fails if a built-in keeps the 0.1 it was given in double precision.
    const struct {
        const char* member;
        double value;
    } cases[] = {{"delay_min", 0.1f}, {"delay_max", 0.3f}, {"interval_min", 1.7f}, {"interval_max", 2.9f}};
    for (const auto& c : cases) EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(info, c.member)), c.value) << c.member;
}

TEST_F(ParticleBuiltins, AParticleTurnedOrSpedUpMidLifeMovesOnTheNewWay)
{
    // A particle moving right at 2 a step has its type changed, is stepped,
    // has its type changed again (most often back) and is stepped again:
    // each step goes the way the type then sends it.
    struct Move {
        // Movement over one step. y grows downwards, so direction 90, which is up, gives a dy of
        // -2 at speed 2.
        float dx, dy;
    };
    // Direction takes minimum, maximum, increase and wiggle. With an increase of 90 the first step
    // turns the particle to 90 and moves it by (0, -2); setting the increase back to 0 leaves it
    // at 90, since the minimum and maximum apply only at creation, while keeping it turns the
    // particle on to 180. Gravity 2 at 270 adds 2 downwards to the velocity, which remains after
    // gravity is turned off. A speed increase of 1 likewise takes 2 to 3, and it stays 3.
    const struct {
        const char* setter;
        std::vector<double> change, then;
        Move first, second;
    } cases[] = {
        {"part_type_direction", {0, 0, 90, 0}, {0, 0, 0, 0}, {0, -2}, {0, -2}},
        {"part_type_direction", {0, 0, 90, 0}, {0, 0, 90, 0}, {0, -2}, {-2, 0}},
        {"part_type_direction", {0, 0, -180, 0}, {0, 0, 0, 0}, {-2, 0}, {-2, 0}},
        {"part_type_gravity", {2, 270}, {0, 270}, {2, 2}, {2, 2}},
        {"part_type_speed", {2, 2, 1, 0}, {2, 2, 0, 0}, {3, 0}, {3, 0}},
    };
    for (const auto& c : cases) {
        const qwl::Value type = Call("part_type_create", {});
        Call("part_type_speed", {type, 2, 2, 0, 0});
        Call("part_type_direction", {type, 0, 0, 0, 0});
        const qwl::Value ps = Call("part_system_create", {});
        // Leaves the explicit part_system_update calls as the only steps, so the distances can be
        // counted exactly.
        Call("part_system_automatic_update", {ps, 0});
        Call("part_particles_create", {ps, 100, 100, type, 1});
        // Refers straight into the emitter's storage, so no particle may be added, and the system
        // must not be destroyed, while p is in use.
        const CParticle& p = ParticleSystem_Get(ps.get()->v32)->emitters[0]->particles[0];
        // Two plain steps at speed 2 take x from 100 to 104, so the particle is already moving in
        // a settled way before its type changes.
        for (int32_t step = 0; step < 2; ++step) Call("part_system_update", {ps});
        EXPECT_NEAR(p.x, 104.0f, 1e-4f) << c.setter;
        EXPECT_NEAR(p.y, 100.0f, 1e-4f) << c.setter;
        const auto apply = [&](const std::vector<double>& values) {
            std::vector<BuiltinArg> args{type};
            for (const double v : values) args.emplace_back(v);
            Call(c.setter, args);
        };
        for (const auto& [values, move] : {std::pair{c.change, c.first}, std::pair{c.then, c.second}}) {
            apply(values);
            // The position is taken after the setter and before the update, so the difference is
            // the movement of that single step.
            const float x = p.x, y = p.y;
            Call("part_system_update", {ps});
            EXPECT_NEAR(p.x - x, move.dx, 1e-4f) << c.setter;
            EXPECT_NEAR(p.y - y, move.dy, 1e-4f) << c.setter;
        }
        Call("part_system_destroy", {ps});
    }
}

TEST_F(ParticleBuiltins, AParticlesColourAndAlphaDoNotDependOnItsNeighbours)
{
    // Particles of one system side by side, of two ages, three types and, in
    // one type, two lifetimes, each against a lone particle of its type and
    // lifetime stepped to the same age.
    const auto makeType = [&](double lifeMin, double lifeMax, bool three) {
        const qwl::Value t = Call("part_type_create", {});
        Call("part_type_life", {t, lifeMin, lifeMax});
        if (three) {
            Call("part_type_colour3", {t, 0x0000FF, 0x00FF00, 0xFF0000});
            Call("part_type_alpha3", {t, 0.25, 1, 0});
        } else {
            Call("part_type_colour2", {t, 0x40C0FF, 0xFF4020});
            Call("part_type_alpha2", {t, 1, 0});
        }
        return t;
    };
    const qwl::Value fixed = makeType(10, 10, false), varied = makeType(10, 30, false), three = makeType(20, 20, true);
    const qwl::Value mixed = Call("part_system_create", {});
    Call("part_particles_create", {mixed, 0, 0, fixed, 1});
    // These two steps put the first particle ahead: after the four further steps below it has age
    // 6 and the others age 4. All lifetimes are at least 10, so none has died by then.
    for (int32_t step = 0; step < 2; ++step) Call("part_system_update", {mixed});
    Call("part_particles_create", {mixed, 0, 0, fixed, 1});
    Call("part_particles_create", {mixed, 0, 0, varied, 2});
    Call("part_particles_create", {mixed, 0, 0, three, 1});
    for (int32_t step = 0; step < 4; ++step) Call("part_system_update", {mixed});
    const CParticleEmitter* together = ParticleSystem_Get(mixed.get()->v32)->emitters[0];
    ASSERT_EQ(together->count, 5);
    // The two particles of the varied type are at 2 and 3. If they drew the same lifetime from 10
    // to 30, the test would not cover two lifetimes in one type; the fixed seed keeps the draw
    // repeatable.
    ASSERT_NE(together->particles[2].lifetime, together->particles[3].lifetime);
    for (int32_t i = 0; i < together->count; ++i) {
        const CParticle& actual = together->particles[static_cast<size_t>(i)];
        const qwl::Value alone = Call("part_system_create", {});
        Call("part_particles_create", {alone, 0, 0, static_cast<double>(actual.type), 1});
        CParticle& expected = ParticleSystem_Get(alone.get()->v32)->emitters[0]->particles[0];
        // The lone particle drew a lifetime of its own, so it is overwritten before the first
        // update; colour and alpha depend on age relative to lifetime.
        expected.lifetime = actual.lifetime;
        for (int32_t step = 0; step < actual.age; ++step) Call("part_system_update", {alone});
        // Exact equality, for the float alpha as well: working beside other particles may not
        // change even the last bit.
        EXPECT_EQ(actual.colour, expected.colour) << i;
        EXPECT_EQ(actual.alpha, expected.alpha) << i;
        Call("part_system_destroy", {alone});
    }
}

}  // namespace particle_builtins_test
