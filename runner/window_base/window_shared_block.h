// The window-state block: the client size, styles, limits, focus and
// fullscreen flags that window, display and presentation code share, laid
// out byte for byte so that a relaunched process can inherit it.
#pragma once

#include <cstdint>

struct SharedRunnerBlock {
    uint32_t clientWidth;  // as first created; the largest back-buffer width
    uint32_t clientHeight;
    uint32_t windowWidth;  // outer size at creation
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

// Start-up, before the window exists: maps the block a parent process
// published in QUILLWORK_RUNNER_BLOCK_HANDLE (and removes the variable; a
// handle that cannot be mapped ends the process with status 1), or makes a
// new shared block holding the defaults. Without one the process uses a
// block of its own and cannot hand its window over. Once per process.
void SharedRunnerBlock_Init();
// Before relaunching: the block's descriptor, in upper-case hexadecimal, in
// the variable; ClearHandle removes it when the child could not be started.
void SharedRunnerBlock_PublishHandle();
void SharedRunnerBlock_ClearHandle();
// The relaunching parent waits, however long the child takes, until the
// child's presented-frames counter moves from the value it had before the
// child started; false when the child (a process id) ended without moving
// it, so that a child that died does not hang the parent.
bool SharedRunnerBlock_WaitForChild(uint32_t presentedBefore, int child);

// The window's placement as the block carries it at offset 92: the record's
// length (44), flags, show command (1 normal), the minimised and maximised
// positions, and the normal client rectangle on the screen.
struct SharedWindowPlacement {
    uint32_t length;
    uint32_t flags;
    uint32_t showCommand;
    int32_t minimisedX, minimisedY;
    int32_t maximisedX, maximisedY;
    int32_t left, top, right, bottom;
};
static_assert(sizeof(SharedWindowPlacement) == 44, "the placement fills the block's last 44 bytes");
constexpr uint32_t kSharedPlacementLength = 44;

// Before relaunching: the window as it is now (its client size and screen
// position, the saved windowed size, the styles and the placement) into the
// block, where the new process makes its window from. Without a window
// nothing changes.
void SharedRunnerBlock_RecordWindow();
// The placement the block holds; false when none was recorded.
bool SharedRunnerBlock_GetPlacement(SharedWindowPlacement* placement);

// The block in use; never null.
SharedRunnerBlock* SharedRunnerBlock_Get();
// True when the block came from a parent process rather than this one.
bool SharedRunnerBlock_IsInherited();
// True while the block is a shared mapping that a relaunched process can inherit.
bool SharedRunnerBlock_IsShared();
// Puts the defaults back (tests, and a start-up cycle that begins afresh).
void SharedRunnerBlock_Reset();
