// The window-state block: the client size, styles, limits, focus and
// fullscreen flags that window, display and presentation code share, laid
// out byte for byte so that a relaunched process can inherit it.
#pragma once

#include <cstdint>

struct SharedRunnerBlock {
    uint32_t clientWidth;   // as first created; the largest back-buffer width
    uint32_t clientHeight;
    uint32_t windowWidth;   // outer size at creation
    uint32_t windowHeight;
    int32_t x;
    int32_t y;
    int32_t savedWindowedWidth;  // -1: none
    int32_t savedWindowedHeight;
    uint32_t recreateStyle;
    uint32_t currentStyle;
    uint32_t fullscreenStyle;
    uint32_t windowedStyle;
    int32_t minWidth;  // 0 or -1: none
    int32_t maxWidth;
    int32_t minHeight;
    int32_t maxHeight;
    uint8_t windowActive;
    uint8_t fullscreenWanted;
    uint8_t fullscreenActive;
    uint8_t borderlessFullscreen;
    uint8_t padding68[4];
    uint64_t creatorWindow;
    uint32_t childThreadId;
    uint8_t pacingFlag;
    uint8_t padding85[3];
    uint32_t presentedFrames;
    uint8_t placement[44];
};
static_assert(sizeof(SharedRunnerBlock) == 136, "the block is shared with another process byte for byte");

// The block in use; never null.
SharedRunnerBlock* SharedRunnerBlock_Get();
// True when the block came from a parent process rather than this one.
bool SharedRunnerBlock_IsInherited();
// Puts the defaults back (tests, and a start-up cycle that begins afresh).
void SharedRunnerBlock_Reset();
