/*
 * Ends a sound record's life: SoundData_Destroy frees the owned texts, then has
 * SoundData_ReleaseBuffer drop the library buffer before the record itself goes.
 */
#include "runner/audio/sound_data.h"

#include <cstdlib>

#include "runner/audio/lib/al.h"
#include "runner/buffers/buffer_table.h"

void SoundData_ReleaseBuffer(SoundData* sound)
{
    if (sound->buffer > 0 && alIsBuffer(static_cast<uint32_t>(sound->buffer))) {
        const auto name = static_cast<uint32_t>(sound->buffer);
        alDeleteBuffers(1, &name);
    }
    // Set even when nothing was deleted, so a repeated call fails the test above.
    sound->buffer = -1;
}

void SoundData_Destroy(SoundData* sound)
{
    if (sound == nullptr) return;
    std::free(sound->fileName);
    std::free(sound->path);
    SoundData_ReleaseBuffer(sound);
    // The library no longer reads the slice once its buffer is gone.
    Buffer_ReleaseData(sound->heldData);
    sound->heldData = nullptr;
    sound->queueVoice = nullptr;
    GainRamps_Forget(sound->gain);
    delete sound;
}
