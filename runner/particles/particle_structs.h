// The records of the particle subsystem: particle types (templates), the
// particles themselves, the emitters that own them and the systems that own
// the emitters, and the particle-system assets read from the game data.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// A particle's template. Particles keep only the index of their type and
// read it every step, so changing a type changes particles that already live.
struct CParticleType {
    int32_t sprite = -1;
    int32_t frame = 0;
    bool animate = true;
    bool stretch = false;
    bool random = false;
    int32_t shape = 0;
    float size_xmin = 1.0f, size_xmax = 1.0f;
    float size_ymin = 1.0f, size_ymax = 1.0f;
    float size_xincr = 0.0f, size_yincr = 0.0f;
    float size_xwiggle = 0.0f, size_ywiggle = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t life_min = 100, life_max = 100;
    int32_t death_type = 0, death_number = 0;
    int32_t step_type = 0, step_number = 0;
    float speed_min = 0.0f, speed_max = 0.0f, speed_incr = 0.0f, speed_wiggle = 0.0f;
    float dir_min = 0.0f, dir_max = 0.0f, dir_incr = 0.0f, dir_wiggle = 0.0f;
    float grav_amount = 0.0f, grav_dir = 270.0f;
    float ang_min = 0.0f, ang_max = 0.0f, ang_incr = 0.0f, ang_wiggle = 0.0f;
    bool ang_relative = false;
    int32_t colourMode = 0;
    uint32_t colour[6] = {0xffffff, 0xffffff, 0xffffff, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f;
    bool additive = false;
};

struct CParticle {
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t lifetime = 0;
    float x = 0.0f, y = 0.0f;
    float xprevious = 0.0f, yprevious = 0.0f;
    float speed = 0.0f;
    float direction = 0.0f;
    float angle = 0.0f;
    uint32_t colour = 0;
    float alpha = 0.0f;
    float xsize = 0.0f, ysize = 0.0f;
    int32_t frame = 0;
    float image = 0.0f;
    int32_t seed = 0;
    // The cosine and sine of the motion's last angle in radians: most
    // particles move on in one direction, and the pair is only worked out
    // again when the angle's bits change. Zero's pair to start with.
    float moveRadians = 0.0f;
    float moveCos = 1.0f, moveSin = 0.0f;
};

// An emitter of a system, or (created stays false) an emitter asset of the
// game data used as a template.
struct CParticleEmitter {
    // particles.size() is the capacity; the first count records are alive.
    std::vector<CParticle> particles;
    int32_t count = 0;
    bool created = false;
    // Destroyed, but its particles still live; the slot is free once none is left.
    bool draining = false;
    const char* name = nullptr;  // never owned: shared with the emitter asset
    bool enabled = true;
    int32_t mode = -1;  // 0 stream, 1 burst, -1 none
    float number = 0.0f;
    bool relative = false;
    double delay_min = 0.0, delay_max = 0.0;
    double delayCountdown = 0.0;
    int32_t delay_unit = 1;  // 0 seconds, 1 steps
    double interval_min = 0.0, interval_max = 0.0;
    double intervalCountdown = 0.0;
    int32_t interval_unit = 1;
    float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
    int32_t distribution = 0;  // 0 linear, 1 gaussian, 2 inverse gaussian
    int32_t shape = 0;         // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t particleType = 0;
};

struct CParticleSystem {
    int32_t assetIndex = -1;
    std::vector<CParticleEmitter*> emitters;  // slot = emitter id
    bool oldToNew = true;
    float depth = 0.0f;
    float xorigin = 0.0f, yorigin = 0.0f;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    uint32_t colour = 0xffffff;
    float alpha = 1.0f;
    float angle = 0.0f;
    bool globalSpace = false;
    // Row-vector convention: x' = x * m[0] + y * m[4] + m[12], y' = x * m[1] + y * m[5] + m[13].
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t elementId = -1;
    bool destroyAtRoomEnd = false;
};

struct CParticleSystemAsset {
    char* name = nullptr;  // owned copy, null when the record has none
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;  // 0 = old-to-new
    bool globalSpace = false;
    int32_t index = 0;
    std::vector<int32_t> emitters;  // emitter-asset indexes in file order
};
