/*
 * Keeps one player object that is driven from two sides: the Video_ functions post requests to the
 * session, while the session's callbacks, on its own thread, change the atomic state word and fill
 * the frame buffer. Video_Update carries out what is left over: it moves decoded sound into the
 * play queue, reports the played position back, turns a close request into a session close and at
 * last releases the session. Video_Open has to come first; without a player the other calls do
 * nothing or return defaults.
 */
#include "runner/video/video_player.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_buffer_sounds.h"
#include "runner/audio/audio_control.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "runner/video/video_yuy2.h"

namespace {

VideoPlayer* s_player = nullptr;

void PostEvent(const char* type)
{
    AsyncEvent_Post(DsMap_CreateFromPairs(1, "type", 0.0, type), kVideoEventSubtype);
}

// The channel word a play queue takes for stereo.
constexpr int32_t kQueueStereo = 1;
constexpr int32_t kSampleFrameBytes = 4;

// The queue is freed before the slices are cleared, because the audio layer plays their bytes in
// place. With audioQueue back at -1, the next UpdateAudio that gets that far makes a new queue.
void ReleaseAudio(VideoPlayer* player)
{
    if (player->audioQueue >= 0) Audio_FreePlayQueue(player->audioQueue);
    player->audioQueue = -1;
    player->audioPaused = false;
    player->audioSlices.clear();
    player->audioPlayedFrames = 0;
}

// Sample frames the queue has played of the current epoch; drops the bytes
// of the slices it is done with.
int64_t PlayedFrames(VideoPlayer* player, uint32_t source)
{
    int32_t queued = 0;
    int32_t processed = 0;
    int32_t offset = 0;
    if (source != 0) {
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    }
    // One slice stands for one queued buffer, so slices in excess of the unplayed buffers are
    // finished. With 3 slices of 4410 frames, 2 queued, 0 processed and an offset of 1000, the
    // front slice goes and the result is 4410 + 1000 = 5410.
    const auto unplayed = static_cast<size_t>(std::max(0, queued - processed));
    while (player->audioSlices.size() > unplayed) {
        player->audioPlayedFrames += player->audioSlices.front().frames;
        player->audioSlices.pop_front();
    }
    return player->audioPlayedFrames + (unplayed > 0 ? std::max(0, offset) : 0);
}

// The frame's share of the sound: a fresh queue for a new epoch, the decoded
// bytes queued, the voice following pause and resume, and the played
// position handed to the session's clock.
void UpdateAudio(VideoPlayer* player)
{
    VideoSession* session = player->session.get();
    if (session == nullptr || !session->HasAudio()) return;
    if (g_RunnerOptions.audioDisabled || !Audio_DeviceUp()) {
        // No sound plays: the clip keeps the wall clock, its sound is let go.
        session->TakeAudio(nullptr);
        return;
    }
    const int32_t state = player->state;
    if (state != VIDEO_PLAYING && state != VIDEO_PAUSED && state != VIDEO_STARTING) return;
    std::vector<uint8_t> bytes;
    // The bytes and their epoch are taken under one lock, so they belong together. A seek raises
    // the epoch, and the old queue, still holding sound from before it, is then replaced.
    const uint32_t epoch = session->TakeAudio(&bytes);
    if (player->audioQueue < 0 || epoch != player->audioEpoch) {
        ReleaseAudio(player);
        player->audioEpoch = epoch;
        player->audioQueue = Audio_CreatePlayQueue(2, session->AudioRate(), kQueueStereo, false);
        if (player->audioQueue < 0) return;
        // A volume asked for before the queue existed takes effect here.
        player->appliedVolume = player->requestedVolume;
        Audio_SetGain(player->audioQueue, static_cast<float>(player->appliedVolume), 0);
    }
    // Cuts to whole sample frames: 4099 bytes give a size of 4096 and a slice of 1024 frames. It
    // is computed before the bytes are moved away.
    const auto size = static_cast<int32_t>(bytes.size() - bytes.size() % kSampleFrameBytes);
    if (size > 0) {
        // The slice is stored before it is queued, so the pointer given to the audio layer refers
        // to bytes that outlive this call. If queueing fails the slice is taken out again, which
        // keeps slices and queued buffers in step for PlayedFrames.
        player->audioSlices.push_back({std::move(bytes), size / kSampleFrameBytes});
        const uint8_t* data = player->audioSlices.back().bytes.data();
        if (Audio_QueueBufferSound(player->audioQueue, data, -1, 0, size, false) < 0)
            player->audioSlices.pop_back();
    }
    AudioVoice* voice = player->audioQueue >= 0 ? Audio_FindVoiceOfSound(player->audioQueue) : nullptr;
    const uint32_t source = voice != nullptr ? Voice_Source(voice) : 0;
    if (source != 0 && size > 0 && state == VIDEO_PLAYING) {
        int32_t sourceState = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
        // The queue's first sound starts its voice; one that ran dry has
        // stopped, and more sound starts it again.
        if (sourceState == static_cast<int32_t>(AL_INITIAL) || sourceState == static_cast<int32_t>(AL_STOPPED)) {
            alSetNextListenerMask(voice->listenerMask);
            alSourcePlay(source);
            voice->stopped = 0;
            voice->active = 1;
        }
    }
    const bool paused = state == VIDEO_PAUSED;
    // audioPaused holds what the voice was last told, so it is told only of changes. Without a
    // voice the flag stays as it is and the change is made once there is one; a new queue starts
    // from false, so a pause is applied to it afresh.
    if (voice != nullptr && paused != player->audioPaused) {
        if (paused)
            Audio_PauseVoice(voice);
        else
            Audio_ResumeVoice(voice);
        player->audioPaused = paused;
    }
    const int64_t frames = PlayedFrames(player, source);
    // At 48000 Hz, 24000 played frames report 500000 microseconds. The epoch goes along so that
    // the session can ignore a report about sound from before a seek.
    session->SetAudioPosition(epoch, frames * 1000000 / session->AudioRate());
}

// Video_Open calls this when no session opens, so a failed open leaves no player behind, not even
// a finished one that was being reused.
void Discard()
{
    g_DebugConsole->Output("Video player being freed\n");
    // The session goes before the player it reports to.
    s_player->session.reset();
    ReleaseAudio(s_player);
    delete s_player;
    s_player = nullptr;
}

// The play queue is the volume service: without one (no sound, or none
// decoded yet) the request waits for the frame's step.
void ApplyVolume(VideoPlayer* player, double volume)
{
    player->requestedVolume = volume;
    if (player->audioQueue < 0) return;
    player->appliedVolume = volume;
    Audio_SetGain(player->audioQueue, static_cast<float>(volume), 0);
}

}  // namespace

// Runs on the session's thread, called from Run and Handle while they do not hold the session's
// mutex. That is why the loop case can call Start from here: it only queues a request, which the
// thread takes up after this returns.
void VideoPlayer::OnSessionEvent(VideoSessionEvent event, int64_t value)
{
    switch (event) {
    case VideoSessionEvent::Started:
        // Started follows each Start request the session handles, so resuming, seeking and looping
        // post "video_start" too.
        state.exchange(VIDEO_PLAYING);
        PostEvent("video_start");
        break;
    case VideoSessionEvent::Paused: state.exchange(VIDEO_PAUSED); break;
    case VideoSessionEvent::Closed: state.exchange(VIDEO_SESSION_CLOSED); break;
    case VideoSessionEvent::CapabilitiesChanged: capabilities = static_cast<uint32_t>(value); break;
    case VideoSessionEvent::EndOfPresentation:
        if (loop && session != nullptr)
            session->Start(0);
        else
            state.exchange(VIDEO_CLOSE_REQUESTED);
        break;
    case VideoSessionEvent::Error:
        // An error takes the same way out as a normal close, so "video_end" follows it as well.
        lastStatus = value;
        state.exchange(VIDEO_CLOSE_REQUESTED);
        break;
    }
}

void VideoPlayer::OnSample(const uint8_t* bytes, int64_t size, int32_t frameWidth, int32_t frameHeight,
                           int32_t frameStride)
{
    std::lock_guard lock(frameMutex);
    // A new frame size is a new media type: the player takes it.
    if (frameWidth != width || frameHeight != height) {
        width = frameWidth;
        height = frameHeight;
    }
    stride = frameStride;
    // Four bytes a pixel: 1280 x 720 needs 3686400. The buffer is remade only when this size
    // changes, and the conversion below runs under the lock so that no half-written frame is read
    // by a holder of frameMutex.
    const size_t needed = static_cast<size_t>(height) * static_cast<size_t>(width) * 4;
    if (frame.size() != needed) frame.assign(needed, 0);
    Video_Yuy2ToRgba(bytes, size, stride, width, height, frame.data());
}

VideoPlayer* Video_Player() { return s_player; }

void Video_Open(const char* file)
{
    if (file == nullptr) file = "";
    std::string path = file;
    char resolved[1024];
    // A name that is not found in the bundle goes to the session just as it was given.
    if (LoadSave_BundleFileExists(file) && LoadSave_ResolveBundlePath(resolved, sizeof resolved, file))
        path = resolved;
    // Only a finished player is reused; Video_Update has already released its session, queue and
    // frame. Its loop setting is not reset and carries over to the next video.
    if (s_player != nullptr && s_player->state != VIDEO_FINISHED) {
        g_DebugConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    if (s_player == nullptr) s_player = new VideoPlayer();
    VideoPlayer* player = s_player;
    // No real gain is negative, so -1 makes the requested 1.0 count as a change still to be
    // applied.
    player->appliedVolume = -1.0;
    player->requestedVolume = 1.0;
    {
        std::lock_guard lock(player->frameMutex);
        player->frame.clear();
        player->frame.shrink_to_fit();
    }
    std::string error;
    player->session = VideoSession::Open(path.c_str(), player, &error);
    if (player->session == nullptr) {
        Discard();
        return;
    }
    player->durationUs = player->session->DurationUs();
    player->width = player->session->Width();
    player->height = player->session->Height();
    player->stride = 2 * player->session->Width();
    player->lastStatus = 0;
    // Set before Start is posted: the other way round, the session's thread could report playing
    // first and have it overwritten by starting.
    player->state.exchange(VIDEO_STARTING);
    player->session->Start();
}

void Video_Close()
{
    if (s_player == nullptr) return;
    // A failed compare_exchange_strong writes the current value into state. If 2 was read and the
    // session has since gone to 5, the second test sees 5 and still stores the request. The
    // session itself is closed later, by Video_Update.
    int32_t state = s_player->state;
    if ((state == VIDEO_PLAYING || state == VIDEO_PAUSED) &&
        !s_player->state.compare_exchange_strong(state, VIDEO_CLOSE_REQUESTED)) {
        // The session moved on meanwhile; a close request still wins over playing or paused.
        if (state == VIDEO_PLAYING || state == VIDEO_PAUSED) s_player->state.exchange(VIDEO_CLOSE_REQUESTED);
    }
}

void Video_Pause()
{
    // Only posts the request; the state word, and with it Video_GetStatus, changes when the
    // session reports Paused.
    if (s_player != nullptr && s_player->session != nullptr) s_player->session->Pause();
}

void Video_Resume()
{
    if (s_player != nullptr && s_player->session != nullptr) s_player->session->Start();
}

void Video_SeekTo(double milliseconds)
{
    if (s_player == nullptr || s_player->session == nullptr) return;
    if ((s_player->capabilities & kVideoCanSeek) == 0) {
        g_DebugConsole->Output("Error seeking video (No capability)\n");
        return;
    }
    const int64_t positionUs = Int64_WrapMul(Real_TruncateToInt64(milliseconds), 1000);
    if (positionUs < 0) {
        g_DebugConsole->Output("Error seeking video 0x%x\n", 0x80070057u);  // an invalid argument
        return;
    }
    // A seek is a start at a position, so it also sets a paused video playing.
    s_player->session->Start(positionUs);
}

void Video_SetVolume(double volume)
{
    if (s_player == nullptr || volume == s_player->appliedVolume) return;
    ApplyVolume(s_player, volume);
}

double Video_GetVolume()
{
    if (s_player == nullptr || s_player->audioQueue < 0) return 1.0;
    return Audio_GetGain(s_player->audioQueue);
}

int32_t Video_AudioQueue() { return s_player != nullptr ? s_player->audioQueue : -1; }

void Video_EnableLoop(bool loop)
{
    if (s_player != nullptr) s_player->loop = loop;
}

bool Video_IsLooping() { return s_player != nullptr && s_player->loop; }

double Video_GetDurationMs()
{
    // The division is done on integers, so 1500999 microseconds give 1500.0.
    return s_player != nullptr ? static_cast<double>(s_player->durationUs / 1000) : 0.0;
}

double Video_GetPositionMs()
{
    if (s_player == nullptr || s_player->session == nullptr) return 0.0;
    return static_cast<double>(s_player->session->ClockUs() / 1000);
}

int32_t Video_GetStatus()
{
    if (s_player == nullptr) return 0;
    switch (s_player->state.load()) {
    case VIDEO_STARTING: return 1;
    case VIDEO_PLAYING: return 2;
    case VIDEO_PAUSED: return 3;
    default: return 0;
    }
}

void Video_Update()
{
    VideoPlayer* player = s_player;
    if (player == nullptr) return;
    if (player->requestedVolume != player->appliedVolume) ApplyVolume(player, player->requestedVolume);
    UpdateAudio(player);
    int32_t expected = VIDEO_CLOSE_REQUESTED;
    // The exchange succeeds once per close request, so the session is asked to close once.
    if (player->session != nullptr && player->state.compare_exchange_strong(expected, VIDEO_CLOSING)) {
        player->session->Close();
        return;
    }
    // A failed exchange has overwritten expected, so it is set afresh.
    expected = VIDEO_SESSION_CLOSED;
    if (player->state.compare_exchange_strong(expected, VIDEO_FINISHED)) {
        // Destroying the session joins its thread; after that no OnSample can refill the frame
        // cleared below.
        player->session.reset();
        ReleaseAudio(player);
        {
            std::lock_guard lock(player->frameMutex);
            player->frame.clear();
            player->frame.shrink_to_fit();
        }
        PostEvent("video_end");
    }
}

void Video_ReleasePlayer()
{
    // Must not be called from a session callback, since destroying the session waits for the very
    // thread that callback runs on.
    if (s_player == nullptr) return;
    s_player->session.reset();
    ReleaseAudio(s_player);
    delete s_player;
    s_player = nullptr;
}
