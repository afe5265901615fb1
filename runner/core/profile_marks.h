// The profiler's markers: a marker site opens a timed block of a kind and an
// id and closes it again, and the profiler (runner/debug/profiler.h) builds
// its call tree from them. The profiler sits above the layers that call
// scripts and built-ins, so it reaches the sites through this flag and these
// hooks, which it sets while it measures a frame. While the flag is clear a
// site costs one load and one branch, and nothing is recorded.
#pragma once

#include <cstdint>

// Kinds of marker; a key packs kind << 28 | (id & 0x0FFFFFFF).
constexpr uint32_t PROFILE_KIND_BUILTIN = 0;  // id: the built-in table's index
constexpr uint32_t PROFILE_KIND_SCRIPT = 1;   // id: the script's code index
constexpr uint32_t PROFILE_KIND_BLOCK = 6;    // id: a ProfileBlock
constexpr uint32_t PROFILE_ID_MASK = 0x0FFFFFFF;

// The engine blocks; the profiler's dump names them.
enum ProfileBlock : uint32_t {
    PROFILE_BLOCK_HANDLE_COLLISION = 0,
    PROFILE_BLOCK_COLLISION_INSTANCE = 1,
    PROFILE_BLOCK_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_BLOCK_PRECISE_COLLISION = 3,
    PROFILE_BLOCK_HANDLE_STEP = 4,
    PROFILE_BLOCK_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_BLOCK_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_BLOCK_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_BLOCK_HANDLE_ALARM = 8,
    PROFILE_BLOCK_HANDLE_MOUSE = 9,
    PROFILE_BLOCK_HANDLE_OTHER = 10,
    PROFILE_BLOCK_PARTICLES_UPDATE_ALL = 11,
    PROFILE_BLOCK_DRAW_ROOM = 12,
    PROFILE_BLOCK_DRAW_THE_ROOM = 13,
    PROFILE_BLOCK_GRAPHICS_FLUSH = 14,
    PROFILE_BLOCK_SPRITE_DRAW = 15,
    PROFILE_BLOCK_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_BLOCK_SOUND_TICK = 17,
    PROFILE_BLOCK_PROCESS_MESSAGES = 18,
    PROFILE_BLOCK_MAINLOOP_PROCESS = 19,
    PROFILE_BLOCK_ROOM_SPEED_SYNC = 20,
    PROFILE_BLOCK_DO_A_STEP = 21,
    PROFILE_BLOCK_ROUND_TRIP = 22,
    PROFILE_BLOCK_PROFILE_CODE = 23,
    PROFILE_BLOCK_TICK_DEBUGGER = 24,
    PROFILE_BLOCK_START_FRAME = 25,
    PROFILE_BLOCK_END_FRAME = 26,
    PROFILE_BLOCK_COUNT = 27,
};

// Set only between the profiler's frame start and end of a frame it measures.
extern bool g_ProfilerActive;

// Filled by the profiler before it first sets the flag.
struct ProfileMarkHooks {
    void (*push)(uint32_t kind, uint32_t id) = nullptr;
    void (*pop)() = nullptr;
};
extern constinit ProfileMarkHooks g_ProfileMarkHooks;

// A marker around a scope. It closes what it opened however the scope is
// left (a thrown runtime error included), and only that.
class ProfileMarkScope {
public:
    ProfileMarkScope(uint32_t kind, uint32_t id) : m_open(g_ProfilerActive)
    {
        if (m_open) g_ProfileMarkHooks.push(kind, id);
    }
    // Opens nothing unless `wanted`.
    ProfileMarkScope(bool wanted, uint32_t kind, uint32_t id) : m_open(wanted && g_ProfilerActive)
    {
        if (m_open) g_ProfileMarkHooks.push(kind, id);
    }
    ~ProfileMarkScope()
    {
        if (m_open) g_ProfileMarkHooks.pop();
    }
    ProfileMarkScope(const ProfileMarkScope&) = delete;
    ProfileMarkScope& operator=(const ProfileMarkScope&) = delete;

private:
    bool m_open;
};

// An engine block around a scope.
class ProfileBlockScope : public ProfileMarkScope {
public:
    explicit ProfileBlockScope(ProfileBlock block) : ProfileMarkScope(PROFILE_KIND_BLOCK, block) {}
};
