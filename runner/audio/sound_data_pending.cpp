// Stand-in for destroying a sound record until the sound assets work (the
// stream channels and the buffer-sound bookkeeping come with them): releases
// the library buffer and the gain ramp.
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"

void SoundData_Destroy(SoundData* sound)
{
    if (sound == nullptr) return;
    if (sound->buffer > 0 && alIsBuffer(static_cast<uint32_t>(sound->buffer))) {
        const auto name = static_cast<uint32_t>(sound->buffer);
        alDeleteBuffers(1, &name);
    }
    sound->buffer = -1;
    GainRamps_Forget(sound->gain);
    delete sound;
}
