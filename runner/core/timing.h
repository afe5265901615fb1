// The runner's microsecond clock, its waiting primitive and the game clock
// that paces frames at the game speed.
#pragma once

#include <atomic>
#include <cstdint>

// The sleep margin in milliseconds: a precise wait sleeps until this much of
// it is left and spins through the rest. Set from the command line, the
// options file, display_set_sleep_margin and the timer-resolution setting.
extern std::atomic<int32_t> g_SleepMargin;

// The runner shell's Runner_ProcessMessages, which drains the window's
// message queue. The shell installs it at start-up; while it is null a
// precise wait has nothing to pump.
extern void (*g_ProcessMessagesHook)();

// Start-up, once; later calls keep the first origin so that clocks already
// running do not jump.
void Timing_Init();
// Microseconds since Timing_Init.
int64_t Timing_GetTimeUS();
// When set, Timing_GetTimeUS answers with it instead of the counter: for a
// process whose every run of the same input must do the same (the fuzz
// targets), which the budgets and pacing read from a real clock would not.
extern int64_t (*g_TimingSource)();
// The counter reading at Timing_Init (without a counter, the tick count in
// microseconds); randomize mixes it into its seed.
int64_t Timing_GetStartReading();
// Whole microseconds in a counter difference (frequency above 0), exact for
// any difference that fits in 64 bits.
int64_t Timing_CounterToUS(int64_t ticks, int64_t frequency);

// Waits the given time, at most three seconds; nothing for 0 or less.
// Not precise: one blocking sleep. Precise: sleeps coarsely, then spins while
// pumping messages; it never returns before the time has passed.
void Timing_Wait(int64_t microseconds, bool precise);

// Read from other threads (the collector reads the frame rate) while the main
// thread sets and advances it, hence every field is atomic.
struct GameClock {
    std::atomic<uint64_t> elapsed;   // accumulated game time, microseconds
    std::atomic<int64_t> reference;  // Timing_GetTimeUS of the last advance
    std::atomic<double> fps;         // 0 or less: real-time mode
    std::atomic<int64_t> delta;      // length of the last advance, microseconds
};

// Its frame rate is the game speed; starts in real-time mode.
extern GameClock g_GameClock;

// Returns the previous reference.
int64_t GameClock_Reset(GameClock* clock);
void GameClock_SetFPS(GameClock* clock, double fps);
double GameClock_GetFPS(const GameClock* clock);
// The frame rate in whole frames, as the frame's counters take it: truncated,
// and held at the largest 32-bit count past it, since a game speed may be any
// number the game data or game code gives.
int32_t GameClock_GetWholeFPS(const GameClock* clock);
// Once per frame. With a frame rate the clock moves by the ideal frame time,
// whatever the real time was; in real-time mode it follows Timing_GetTimeUS.
void GameClock_Advance(GameClock* clock);
