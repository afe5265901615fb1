// Stand-in for the effect factory of the later effects work (filters, delay,
// reverb, compressor, tremolo, bitcrusher): only the gain effect is built;
// every other type reports that it is not built yet and gives no effect.
#include "runner/audio/bus/audio_effect.h"
#include "runner/core/console.h"

std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* values, const AudioDeviceInfo* /*info*/)
{
    constexpr int32_t kGain = 2;
    if (type == kGain && values != nullptr) return std::make_shared<GainEffect>(values);
    if (type >= 0 && type <= 11) g_DebugConsole->Output("audio effect type %d is not built yet\n", type);
    return {};
}
