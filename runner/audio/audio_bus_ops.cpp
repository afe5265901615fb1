/*
 * Finds buses, effects and emitters afresh by id or index on each call, then applies one change or
 * answers one query. No mixer pointer is kept between calls, so an id whose bus or effect has gone
 * leads to a default answer or no action. Effects are handled through shared pointers, which keep
 * them alive while a function still works with them. Every path to a bus or effect starts at the
 * bus manager, which may be null.
 */
#include "runner/audio/audio_bus_ops.h"

#include <memory>
#include <utility>
#include <vector>

#include "runner/audio/audio_emitter.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/bus/eq_effect.h"

uint32_t Audio_NewBusId()
{
    AudioBusManager* manager = AudioBus_Manager();
    return manager != nullptr ? manager->CreateBus() : 0;
}

void Audio_BusDestroy(uint32_t busId)
{
    AudioBusManager* manager = AudioBus_Manager();
    // Id 0 is the main bus and also what Audio_NewBusId returns without a manager, so neither case
    // reaches DeleteBus.
    if (manager == nullptr || busId == 0) return;
    if (AudioMixBus* bus = manager->FindBus(busId)) manager->DeleteBus(bus);
}

int32_t Audio_BusTakeEffect(uint32_t busId, int32_t slot)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus == nullptr) return -1;
    // This local shared pointer keeps the effect alive once the slot is emptied, so its id can
    // still be read for the caller. AudioBusStruct::SetEffect needs that id to drop the matching
    // instance.
    std::shared_ptr<AudioEffect> effect = bus->GetEffect(slot);
    if (!effect) return -1;
    bus->SetEffect(slot, nullptr);
    return static_cast<int32_t>(effect->Id());
}

void Audio_BusSetEffect(uint32_t busId, int32_t slot, int32_t effectId)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus == nullptr) return;
    // An unknown effect id leaves the slot's present effect in place; emptying a slot is the work
    // of Audio_BusTakeEffect.
    if (std::shared_ptr<AudioEffect> effect = manager->FindEffect(effectId)) bus->SetEffect(slot, std::move(effect));
}

bool Audio_BusGetParam(uint32_t busId, int32_t param, double* out)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus == nullptr) return false;
    // A param other than 0 or 1 still returns true and leaves *out as it was, so callers should
    // preset the variable, as Bus_GetParam does with 0.
    if (param == 0)
        *out = bus->Bypassed() ? 1.0 : 0.0;
    else if (param == 1)
        *out = bus->GetGain();
    return true;
}

void Audio_BusSetParam(uint32_t busId, int32_t param, double value)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus == nullptr) return;
    if (param == 0)
        bus->SetBypass(value != 0.0);
    else if (param == 1)
        bus->SetGain(static_cast<float>(value));
}

int32_t Audio_BusEmitterCount(uint32_t busId)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    return bus != nullptr ? static_cast<int32_t>(bus->Emitters().size()) : 0;
}

void Audio_BusListEmitters(uint32_t busId, std::vector<int32_t>* indexes)
{
    indexes->clear();
    AudioBusManager* manager = AudioBus_Manager();
    const AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus != nullptr) Audio_EmittersOnBus(bus, manager->MainBus(), indexes);
}

void Audio_BusClearEmitters(uint32_t busId)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    if (bus == nullptr || bus == manager->MainBus()) return;
    // Each move takes the emitter off this list, so work on a copy.
    const std::vector<AudioEmitter*> emitters = bus->Emitters();
    for (AudioEmitter* emitter : emitters) manager->ResetEmitter(emitter);
}

int32_t Audio_NewEffectId(int32_t type, const double* params)
{
    AudioBusManager* manager = AudioBus_Manager();
    return manager != nullptr ? manager->CreateEffect(type, params) : -1;
}

void Audio_EffectDestroy(int32_t effectId)
{
    if (AudioBusManager* manager = AudioBus_Manager()) manager->DeleteEffect(effectId);
}

void Audio_EffectSetParam(int32_t effectId, int32_t param, float value)
{
    AudioBusManager* manager = AudioBus_Manager();
    if (manager == nullptr) return;
    // The pointer declared in the condition lives until the end of the statement, so the effect
    // stays alive during SetParam.
    if (std::shared_ptr<AudioEffect> effect = manager->FindEffect(effectId)) effect->SetParam(param, value);
}

void Audio_EffectSetSubEffect(int32_t effectId, int32_t slot, int32_t subEffectId)
{
    AudioBusManager* manager = AudioBus_Manager();
    if (manager == nullptr) return;
    // The cast gives null both for a missing effect and for one that is not an EQ, so both are
    // ignored.
    auto* eq = dynamic_cast<EQEffect*>(manager->FindEffect(effectId).get());
    if (eq != nullptr) eq->SetBand(slot, manager->FindEffect(subEffectId));
}

int32_t Audio_GetOutputSampleRate() { return static_cast<int32_t>(AudioBus_CurrentDeviceInfo().sampleRate); }

bool Audio_EmitterGetBusId(int32_t index, uint32_t* busId)
{
    const AudioEmitter* emitter = Audio_GetEmitter(index);
    // False is kept for a missing emitter. An active one with no bus assigned succeeds with id 0.
    if (emitter == nullptr) return false;
    *busId = emitter->bus != nullptr ? emitter->bus->Id() : 0;
    return true;
}

bool Audio_EmitterSetBus(int32_t index, uint32_t busId)
{
    AudioBusManager* manager = AudioBus_Manager();
    AudioEmitter* emitter = Audio_GetEmitter(index);
    AudioMixBus* bus = manager != nullptr ? manager->FindBus(busId) : nullptr;
    // Both lookups must succeed before anything is touched, so a failed call leaves the emitter on
    // its present bus.
    if (emitter == nullptr || bus == nullptr) return false;
    manager->AssignEmitter(emitter, bus);
    return true;
}
