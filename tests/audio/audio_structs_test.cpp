// Buses and effects as game code sees them: effect structs made from a
// parameter struct, clamped property writes forwarded to every instance,
// the bus's effects array and its errors, and the bus built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/audio/audio_bus_builtins.h"
#include "runner/audio/audio_bus_ops.h"
#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_emitter_builtins.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/bus/bitcrusher_effect.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "tests/audio/audio_started.h"

namespace audio_structs_test {

// Each test talks to audio as game code would, through built-ins and prototype properties, and
// then looks at the mixing side to see whether the change arrived. Call, Get and Set turn a thrown
// error into its message and success into an empty string, so one EXPECT_EQ covers both outcomes.
class AudioStructs : public audio_started::AudioStarted {
protected:
    void SetUp() override
    {
        AudioStarted::SetUp();
        // Errors have to be thrown for the catch blocks in Call, Get and Set to see them. It comes
        // after the base SetUp, so audio is already started when the mode changes.
        g_ErrorsThrow = true;
    }

    static RValue Real(double value)
    {
        RValue real;
        RValue_InitReal(&real, value);
        return real;
    }
    static RValue Object(OVObjectBase* object)
    {
        RValue value;
        RValue_InitObject(&value, object);
        return value;
    }
    // A plain struct with the given real members.
    static OVObjectBase* Params(std::initializer_list<std::pair<const char*, double>> members)
    {
        RValue value;
        RValue_SetNewStruct(&value);
        Struct_InitObject(&value);
        for (const auto& [name, number] : members)
            RValue_InitReal(OVObjectBase_GetOrCreateMember(value.obj, name), number);
        return value.obj;
    }

    // Runs a built-in; the thrown error's message, or "".
    static std::string Call(BuiltinRoutine handler, std::vector<RValue> args, RValue* out = nullptr)
    {
        RValue result;
        // A handler that throws may never write its result, so it starts as undefined: the release
        // below, or the caller's out, then has a defined value to work on.
        RValue_InitUndefined(&result);
        std::string error;
        try {
            handler(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            // The message has already been copied into a std::string, so the value the exception
            // carries can go.
            RValue_Release(&exception.value);
        }
        // With out, the result passes to the caller, who then has to release it where it holds a
        // counted value such as an array. Without out it is released here.
        if (out != nullptr)
            *out = result;
        else
            RValue_Release(&result);
        return error;
    }

    // Properties live on the prototype, so the lookup starts there and not at the object. What
    // comes back is the property object, and the instance it acts on is passed separately to
    // Property_Get or Property_Set. An unknown name records a failure without ending the test, and
    // yields null.
    static OVObjectBase* Property(OVObjectBase* object, const char* name)
    {
        RValue* member = OVObjectBase_FindMember(object->m_pPrototype, name);
        EXPECT_NE(member, nullptr) << name;
        return member != nullptr ? member->obj : nullptr;
    }
    // Without an index the whole property is read, with one a single element of it. Whatever out
    // held before is overwritten without a release, so an array read earlier has to be released
    // before its variable is used again.
    static std::string Get(OVObjectBase* object, const char* name, RValue* out, int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        RValue_InitUndefined(out);
        try {
            Property_Get(Property(object, name), object, index, out);
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }
    // Index works as in Get: left out, the write aims at the property as a whole, which the
    // effects property refuses.
    static std::string Set(OVObjectBase* object, const char* name, const RValue& value,
                           int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        try {
            Property_Set(Property(object, name), object, index, &value);
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    // Passes one argument or two, so a null params means that the argument is absent, which is not
    // the same as an empty struct. The type must be one the built-in knows: for others the result
    // is undefined and the cast at the end has no object to work on.
    static AudioEffectStruct* Create(int32_t type, OVObjectBase* params = nullptr)
    {
        RValue result;
        std::vector<RValue> args = {Real(type)};
        if (params != nullptr) args.push_back(Object(params));
        EXPECT_EQ(Call(F_AudioEffectCreate, args, &result), "");
        EXPECT_EQ(RValue_Kind(&result), VALUE_OBJECT);
        return static_cast<AudioEffectStruct*>(result.obj);
    }

    // The mixing-side partner of AudioBusStruct_Main: tests write through the struct and check the
    // slots here.
    static AudioMixBus* MainMixBus() { return AudioBus_Manager()->MainBus(); }
};

TEST_F(AudioStructs, EffectCreationTakesNamedMembersAndDefaults)
{
    AudioEffectStruct* crusher = Create(AUDIO_EFFECT_BITCRUSHER, Params({{"factor", 3.7}}));
    EXPECT_STREQ(crusher->m_pClassName, "BitcrusherEffect");
    EXPECT_EQ(crusher->m_objectKind, OBJECT_KIND_AUDIO_EFFECT);
    // Bypass comes first. The 3.7 given as factor is floored to 3 at index 2, and resolution at
    // index 3 keeps its default of 8. The last default is a float, and the comparison is exact, so
    // a plain 0.8 would not match.
    const double expected[] = {0.0, 1.0, 3.0, 8.0, static_cast<double>(0.8f)};
    ASSERT_EQ(crusher->params.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(crusher->params[i], expected[i]) << i;
    RValue bypass;
    EXPECT_EQ(Get(crusher, "bypass", &bypass), "");
    // The parameter is stored as the number 0.0, but the getter hands it out as a bool.
    EXPECT_EQ(RValue_Kind(&bypass), VALUE_BOOL);
    EXPECT_FALSE(RValue_ToBool(&bypass));

    RValue type;
    EXPECT_EQ(Get(Create(AUDIO_EFFECT_DELAY), "type", &type), "");
    EXPECT_EQ(RValue_Kind(&type), VALUE_INT32);
    EXPECT_EQ(type.v32, 1);

    RValue none;
    // An unknown type gives undefined without an error, while a missing argument is an error.
    EXPECT_EQ(Call(F_AudioEffectCreate, {Real(12)}, &none), "");
    EXPECT_EQ(RValue_Kind(&none), VALUE_UNDEFINED);
    EXPECT_EQ(Call(F_AudioEffectCreate, {}), "audio_effect_create requires at least 1 argument");
}

TEST_F(AudioStructs, PropertyWritesAreClampedAndFloored)
{
    // The stored values in the table, the cutoffs above all, are expected at this output rate, so
    // another rate ends the test here.
    ASSERT_EQ(Audio_GetOutputSampleRate(), 48000);
    struct Case {
        int32_t type;
        const char* name;
        double value;
        size_t index;
        double stored;
    };
    // Both limits and the flooring are covered: 20 comes down to 16, 5 goes up to 10, 2.9 becomes
    // 2. NaN compares false with any limit, so it needs its own case, and it must end as 0. Bypass
    // given 0.3 is stored as 0, not as a fraction.
    const Case cases[] = {
        {AUDIO_EFFECT_BITCRUSHER, "resolution", 20, 3, 16}, {AUDIO_EFFECT_TREMOLO, "shape", 2.9, 4, 2},
        {AUDIO_EFFECT_HPF2, "cutoff", 40000, 1, 20000},     {AUDIO_EFFECT_LPF2, "cutoff", 5, 1, 10},
        {AUDIO_EFFECT_COMPRESSOR, "ratio", 0.5, 3, 1},      {AUDIO_EFFECT_DELAY, "feedback", NAN, 2, 0},
        {AUDIO_EFFECT_BITCRUSHER, "bypass", 0.3, 0, 0},
    };
    for (const Case& c : cases) {
        // A new effect for each case, so no earlier write can affect the stored value.
        AudioEffectStruct* effect = Create(c.type);
        EXPECT_EQ(Set(effect, c.name, Real(c.value)), "") << c.name;
        EXPECT_EQ(effect->params[c.index], c.stored) << c.name;
    }
}

TEST_F(AudioStructs, OneStructInTwoSlotsDrivesTwoInstances)
{
    AudioBusStruct* main = AudioBusStruct_Main();
    ASSERT_NE(main, nullptr);
    AudioEffectStruct* crusher = Create(AUDIO_EFFECT_BITCRUSHER);
    EXPECT_EQ(Set(main, "effects", Object(crusher), 0), "");
    EXPECT_EQ(Set(main, "effects", Object(crusher), 3), "");
    // Each slot gets an instance of its own, and the struct lists them all; that list is how a
    // later property write reaches both.
    ASSERT_EQ(crusher->instances.size(), 2u);
    // The cast gives access to MixTarget, and fails with null if the slot holds another kind of
    // effect.
    auto first = std::dynamic_pointer_cast<BitcrusherEffect>(MainMixBus()->GetEffect(0));
    auto second = std::dynamic_pointer_cast<BitcrusherEffect>(MainMixBus()->GetEffect(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Set(crusher, "mix", Real(0.25)), "");
    // 0.25 has an exact float form, so the double written through the struct can be compared for
    // equality.
    EXPECT_EQ(first->MixTarget(), 0.25f);
    EXPECT_EQ(second->MixTarget(), 0.25f);

    // Undefined empties the slot and deletes its instance.
    const int32_t removed = static_cast<int32_t>(first->Id());
    RValue undefined;
    RValue_InitUndefined(&undefined);
    EXPECT_EQ(Set(main, "effects", undefined, 0), "");
    EXPECT_EQ(MainMixBus()->GetEffect(0), nullptr);
    // The variable first still owns the effect, so the object is alive at this point. A null
    // lookup therefore shows that the manager dropped the id, not merely that the object died.
    // That is also why the id is read before the slot is emptied.
    EXPECT_EQ(AudioBus_Manager()->FindEffect(removed), nullptr);
    EXPECT_EQ(crusher->instances.size(), 1u);
    EXPECT_EQ(main->GetEffect(0), nullptr);
    EXPECT_EQ(main->GetEffect(3), crusher);
}

TEST_F(AudioStructs, EffectsArrayReadsAndItsErrors)
{
    AudioBusStruct* main = AudioBusStruct_Main();
    AudioEffectStruct* gain = Create(AUDIO_EFFECT_GAIN);
    EXPECT_EQ(Set(main, "effects", Object(gain), 2), "");
    RValue whole;
    // Reading without an index builds an array of all 8 slots, with undefined in the empty ones.
    EXPECT_EQ(Get(main, "effects", &whole), "");
    ASSERT_EQ(RValue_Kind(&whole), VALUE_ARRAY);
    ASSERT_EQ(whole.arr->m_length, 8);
    EXPECT_EQ(RValue_Kind(&whole.arr->m_pItems[0]), VALUE_UNDEFINED);
    EXPECT_EQ(whole.arr->m_pItems[2].obj, gain);
    RValue_Release(&whole);
    RValue element;
    EXPECT_EQ(Get(main, "effects", &element, 2), "");
    EXPECT_EQ(element.obj, gain);
    // Reads treat -1 differently from an index past the end: it gives undefined and no error,
    // while 8 is refused because the last slot is 7.
    EXPECT_EQ(Get(main, "effects", &element, -1), "");
    EXPECT_EQ(RValue_Kind(&element), VALUE_UNDEFINED);

    EXPECT_EQ(Get(main, "effects", &element, 8), "Invalid index 8 for array of size 8.");
    EXPECT_EQ(Set(main, "effects", Object(gain)),
              "Cannot overwrite Struct.AudioBus.effects - access elements by index.");
    EXPECT_EQ(Set(main, "effects", Object(gain), 9), "Invalid index 9 for array of size 8.");
    // Index 1 is valid, so the refusal can only come from the type of the value.
    EXPECT_EQ(Set(main, "effects", Real(3), 1),
              "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
}

// Steady-state level in dB of a stereo sine through an effect.
double SineGainDb(AudioEffect& effect, double freq)
{
    // One second at 48000 Hz, interleaved stereo with the same signal on both channels. The
    // amplitude of 0.01 leaves headroom: a boost of 18 dB, about 7.9 times, still peaks near 0.08.
    const int32_t frames = 48000;
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f)
        samples[static_cast<size_t>(2 * f)] = samples[static_cast<size_t>(2 * f + 1)] =
            static_cast<float>(0.01 * std::sin(2.0 * M_PI * freq * f / 48000.0));
    effect.Process(samples.data(), 2, frames);
    double peak = 0.0;
    // Only the second half is measured, once the effect's start-up transient has died away, and
    // only the left channel. At 10000 Hz the phase moves 75 degrees a frame, so the samples fall
    // on 24 points 15 degrees apart and the peak found is less than 0.1 dB too low.
    for (int32_t f = frames / 2; f < frames; ++f)
        peak = std::max(peak, std::fabs(static_cast<double>(samples[static_cast<size_t>(2 * f)])));
    // Relative to the input amplitude: an unchanged peak of 0.01 gives 0 dB, a doubled one about 6
    // dB.
    return 20.0 * std::log10(peak / 0.01);
}

TEST_F(AudioStructs, EqDefaultCurveAndFlatCurve)
{
    struct Case {
        OVObjectBase* params;
        double low, mid, high;
    };
    AudioBusStruct* main = AudioBusStruct_Main();
    // No params argument gives the EQ its default curve, whereas an empty struct gives a flat one,
    // so the two must not be treated alike.
    const Case cases[] = {{nullptr, 12.0, -24.0, 18.0}, {Params({}), 0.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        AudioEffectStruct* eq = Create(AUDIO_EFFECT_EQ, c.params);
        EXPECT_STREQ(eq->m_pClassName, "EQEffect");
        // Each band of the EQ is itself an effect struct, reachable as a property; hicut is a
        // low-pass whose cutoff is in params[1].
        RValue hicut;
        EXPECT_EQ(Get(eq, "hicut", &hicut), "");
        ASSERT_EQ(RValue_Kind(&hicut), VALUE_OBJECT);
        EXPECT_EQ(static_cast<AudioEffectStruct*>(hicut.obj)->type, AUDIO_EFFECT_LPF2);
        EXPECT_EQ(static_cast<AudioEffectStruct*>(hicut.obj)->params[1], 20000.0);
        // Placing the struct in a slot is what creates the mixing instance that is measured below.
        EXPECT_EQ(Set(main, "effects", Object(eq), 0), "");
        std::shared_ptr<AudioEffect> instance = MainMixBus()->GetEffect(0);
        ASSERT_NE(instance, nullptr);
        // Out of the slot, so that the mixing thread no longer runs it while
        // the test does; its bands stay in the effect table.
        MainMixBus()->SetEffect(0, nullptr);
        // The three sines run through the same instance one after another. Filter state left by
        // one has faded before the half that SineGainDb measures in the next.
        EXPECT_NEAR(SineGainDb(*instance, 60.0), c.low, 1.5);
        EXPECT_NEAR(SineGainDb(*instance, 500.0), c.mid, 2.0);
        EXPECT_NEAR(SineGainDb(*instance, 10000.0), c.high, 1.5);
    }
    // A band given as a struct keeps what it says.
    AudioEffectStruct* shaped = Create(AUDIO_EFFECT_EQ, Params({}));
    OVObjectBase* with = Params({});
    RValue_InitObject(OVObjectBase_GetOrCreateMember(with, "eq2"), Params({{"gain", 2.0}}));
    AudioEffectStruct* custom = Create(AUDIO_EFFECT_EQ, with);
    // The eq2 band is bands[3]. Left out of the params, it has 1000 in params[1]; given as a
    // struct with only a gain, it has 1500 there. Members missing from a given band thus take
    // other defaults than a band that is missing altogether.
    EXPECT_EQ(static_cast<EQEffectStruct*>(shaped)->bands[3]->params[1], 1000.0);
    EXPECT_EQ(static_cast<EQEffectStruct*>(custom)->bands[3]->params[1], 1500.0);
    EXPECT_EQ(static_cast<EQEffectStruct*>(custom)->bands[3]->params[3], 2.0);
}

TEST_F(AudioStructs, BusesAndEmitterRouting)
{
    RValue created;
    EXPECT_EQ(Call(F_AudioBusCreate, {}, &created), "");
    ASSERT_EQ(RValue_Kind(&created), VALUE_OBJECT);
    auto* bus = static_cast<AudioBusStruct*>(created.obj);
    EXPECT_EQ(bus->m_objectKind, OBJECT_KIND_AUDIO_BUS);
    // Id 0 is the main bus, so the first bus created gets 1.
    EXPECT_EQ(bus->busId, 1u);
    EXPECT_EQ(Set(bus, "gain", Real(-3)), "");
    RValue gain;
    EXPECT_EQ(Get(bus, "gain", &gain), "");
    // A negative gain is clamped to 0, and the getter returns the clamped value.
    EXPECT_EQ(gain.real, 0.0);

    const int32_t emitter = Audio_EmitterCreate();
    EXPECT_EQ(Call(F_AudioEmitterBus, {Real(emitter), Object(bus)}), "");
    RValue routed;
    EXPECT_EQ(Call(F_AudioEmitterGetBus, {Real(emitter)}, &routed), "");
    EXPECT_EQ(routed.obj, bus);
    EXPECT_EQ(Audio_BusEmitterCount(bus->busId), 1);

    // Clearing the main bus changes nothing; clearing the bus moves its
    // emitters back to the main bus.
    EXPECT_EQ(Call(F_AudioBusClearEmitters, {Object(AudioBusStruct_Main())}), "");
    EXPECT_EQ(Audio_BusEmitterCount(bus->busId), 1);
    EXPECT_EQ(Call(F_AudioBusClearEmitters, {Object(bus)}), "");
    EXPECT_EQ(Audio_BusEmitterCount(bus->busId), 0);
    EXPECT_EQ(Call(F_AudioEmitterGetBus, {Real(emitter)}, &routed), "");
    EXPECT_EQ(routed.obj, AudioBusStruct_Main());

    Audio_EmitterFree(emitter);
    // The index stays in the table after the free, but built-ins that take an emitter now refuse
    // it, both for reading the bus here and for routing further down.
    EXPECT_EQ(Call(F_AudioEmitterGetBus, {Real(emitter)}), "Audio emitter with index 0 does not exist!\n");
    // The freed record stays on the main bus, and the main bus lists it.
    RValue listed;
    EXPECT_EQ(Call(F_AudioBusGetEmitters, {Object(AudioBusStruct_Main())}, &listed), "");
    ASSERT_EQ(RValue_Kind(&listed), VALUE_ARRAY);
    ASSERT_EQ(listed.arr->m_length, 1);
    EXPECT_EQ(listed.arr->m_pItems[0].real, static_cast<double>(emitter));
    EXPECT_EQ(Audio_BusEmitterCount(0), 1);
    RValue_Release(&listed);
    EXPECT_EQ(Call(F_AudioEmitterBus, {Real(emitter), Object(bus)}), "Audio emitter with index 0 does not exist!\n");

    // Freeing the struct deletes its mixing bus.
    bus->PreFree();
    // PreFree is called directly in place of the collector. Both lookups must forget the id: the
    // manager's for the mixing bus and the struct lookup.
    EXPECT_EQ(AudioBus_Manager()->FindBus(1), nullptr);
    EXPECT_EQ(AudioBusStruct_Find(1), nullptr);
}

// A struct of an earlier audio run (freed late by the collector) names a bus
// id that a later run has handed out again: it must leave that bus alone.
TEST_F(AudioStructs, StructsOfAnEarlierAudioRunLeaveTheNewBusesAlone)
{
    AudioBusStruct* old = AudioBusStruct_Create();
    AudioEffectStruct* gain = Create(AUDIO_EFFECT_GAIN);
    old->SetEffect(0, gain);
    ASSERT_EQ(old->busId, 1u);
    {
        audio_started::Captured quiet;
        Audio_Shutdown();
        Audio_Startup();
    }
    // Ids start over with the new run, so this bus gets 1, the id the old struct still holds.
    // Without that clash the checks below would prove nothing.
    AudioBusStruct* fresh = AudioBusStruct_Create();
    ASSERT_EQ(fresh->busId, 1u);
    fresh->SetEffect(0, Create(AUDIO_EFFECT_GAIN));
    // Both structs are freed only now, after the restart. Acting on the remembered ids alone, they
    // would delete the new bus or the effect in its slot.
    old->PreFree();
    gain->PreFree();
    EXPECT_NE(AudioBus_Manager()->FindBus(1), nullptr);
    EXPECT_NE(AudioBus_Manager()->FindBus(1)->GetEffect(0), nullptr);
    EXPECT_EQ(AudioBusStruct_Find(1), fresh);
}

}  // namespace audio_structs_test
