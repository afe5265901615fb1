// The audio core's bus and effect operations, by bus id and effect id, for
// the script-side bus and effect structs and the sequence audio tracks. All
// run on the main thread and do nothing without a bus manager.
#pragma once

#include <cstdint>
#include <vector>

// A new mixing bus; 0 (the main bus) without a manager.
uint32_t Audio_NewBusId();
// Nothing for the main bus or a missing one; its emitters go to the main bus.
void Audio_BusDestroy(uint32_t busId);
// Empties the slot; the id of the effect it held, or -1.
int32_t Audio_BusTakeEffect(uint32_t busId, int32_t slot);
void Audio_BusSetEffect(uint32_t busId, int32_t slot, int32_t effectId);
// Param 0 bypass (0 or 1), 1 the gain; false for a missing bus.
bool Audio_BusGetParam(uint32_t busId, int32_t param, double* out);
void Audio_BusSetParam(uint32_t busId, int32_t param, double value);
// The emitters the bus lists; 0 for a missing bus.
int32_t Audio_BusEmitterCount(uint32_t busId);
// Indexes of the emitters on the bus, in table order; none for a missing bus.
void Audio_BusListEmitters(uint32_t busId, std::vector<int32_t>* indexes);
// Nothing for the main bus or a missing one.
void Audio_BusClearEmitters(uint32_t busId);

// A new effect of the type from one value per parameter row; -1 when none
// was built.
int32_t Audio_NewEffectId(int32_t type, const double* params);
void Audio_EffectDestroy(int32_t effectId);
void Audio_EffectSetParam(int32_t effectId, int32_t param, float value);
// Puts the second effect into a band of the first (an EQ).
void Audio_EffectSetSubEffect(int32_t effectId, int32_t slot, int32_t subEffectId);
// The current output device's rate; 0 without one.
int32_t Audio_GetOutputSampleRate();

// False when the emitter is not active or (for the setter) the bus is
// missing.
bool Audio_EmitterGetBusId(int32_t index, uint32_t* busId);
bool Audio_EmitterSetBus(int32_t index, uint32_t busId);
