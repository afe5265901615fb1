// A tiny deterministic game behind the session listener interface: its
// state is a frame counter and a running sum of every player's input bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"

// The whole saved state, copied as raw bytes. Two 32-bit fields before a 64-bit one leave no
// padding between them, so equal field values give equal bytes.
struct FakeGame {
    int32_t steps = 0;
    int32_t sum = 0;
    int64_t clock = 0;
};

// Plays the game's part for a session and records what the session asks of it. Only game is saved
// and restored; the counters beside it keep growing through a rollback.
class FakeListener final : public SessionListener {
public:
    RollbackSession* session = nullptr;
    FakeGame game;
    int32_t bytesPerFrame = 2;
    bool readsWallClock = false;  // makes the simulation depend on something not saved
    // Counts replayed steps too, whereas game.steps goes back with each loaded state.
    int32_t simulated = 0;
    int32_t liveBuffers = 0;
    std::vector<RollbackEvent> events;
    std::vector<std::string> logged;
    int32_t compared = 0;

    // The block comes from AllocBuffer and is counted in liveBuffers until FreeBuffer takes it
    // back.
    bool SaveState(uint8_t** state, int32_t* length, uint32_t** instances, int32_t* instanceBytes) override
    {
        *state = static_cast<uint8_t*>(AllocBuffer(sizeof game));
        memcpy(*state, &game, sizeof game);
        *length = sizeof game;
        *instances = nullptr;
        *instanceBytes = 0;
        return true;
    }
    bool CompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool LoadState(const uint8_t* state, int32_t length, const uint32_t*, int32_t) override
    {
        // Checked before the copy, so a state of another size leaves the game untouched.
        if (length != sizeof game) return false;
        memcpy(&game, state, sizeof game);
        return true;
    }
    bool DecompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool LogState(const char* name, const uint8_t*, int32_t) override
    {
        logged.emplace_back(name);
        return true;
    }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override
    {
        compared++;
        return true;
    }
    void* AllocBuffer(int32_t size) override
    {
        liveBuffers++;
        return malloc(static_cast<size_t>(size));
    }
    void FreeBuffer(void* block) override
    {
        liveBuffers--;
        free(block);
    }
    // One simulated frame: every player's bytes, a step, then the advance.
    bool AdvanceFrame() override
    {
        // Zeroed so that bytes the session does not write add nothing to the sum.
        uint8_t inputs[64] = {};
        int32_t flags = 0;
        RollbackSession_GetFrameInputs(session, inputs, static_cast<int32_t>(sizeof inputs), &flags);
        Step(inputs);
        RollbackSession_AdvanceFrame(session);
        return true;
    }
    bool OnEvent(RollbackEvent* event) override
    {
        events.push_back(*event);
        return true;
    }
    bool PlayersReady() override { return true; }

    // Sums the first bytesPerFrame bytes, which must not exceed the 64 that AdvanceFrame passes:
    // {5, 128} adds 133.
    void Step(const uint8_t* inputs)
    {
        simulated++;
        game.steps++;
        for (int32_t i = 0; i < bytesPerFrame; i++) game.sum += inputs[i];
        if (readsWallClock) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // simulated is not rolled back, so a replay differs even if the clock reads the same
            // nanosecond twice.
            game.clock = now.tv_nsec + simulated;
        }
    }
    bool Saw(int32_t code) const
    {
        for (const RollbackEvent& event : events) {
            if (event.code == code) return true;
        }
        return false;
    }
};
