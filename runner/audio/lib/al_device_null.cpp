// The null device: whole periods into a scratch buffer, paced by the clock.
#include <chrono>

#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/mixer.h"

void ALCdevice_null::StartPlayback()
{
    if (m_thread.joinable()) return;
    m_stop.store(0);
    // The clock is read here rather than on the new thread, so the periods
    // count from the moment playback starts.
    int64_t start = AudioClock_Now();
    m_thread = std::thread([this, start] { Run(start); });
}

void ALCdevice_null::StopPlayback()
{
    if (!m_thread.joinable()) return;
    m_stop.exchange(1);
    m_thread.join();
    m_stop.exchange(0);
}

void ALCdevice_null::Run(int64_t start)
{
    uint32_t bytes = AL_FormatBytes(format) * channelCount * updateSize;
    void* scratch = AlignedAlloc(bytes, 16);
    int64_t step = static_cast<int64_t>(static_cast<double>(updateSize) / frequency * 1e6) * 1000;
    while (m_stop.load() == 0) {
        int64_t available = static_cast<int64_t>(static_cast<double>(AudioClock_Now() - start) / 1e9 * frequency);
        bool mixed = false;
        while (available >= updateSize && m_stop.load() == 0) {
            Mixer_MixBlock(this, scratch, updateSize, true);
            Mixer_AdvanceSources(this, updateSize);
            blocksRendered.fetch_add(1);
            start += step;
            available -= updateSize;
            mixed = true;
        }
        if (!mixed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    AlignedFree(scratch);
}
