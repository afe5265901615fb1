// The overlay's keys: the runner's key codes (virtual-key codes 0 to 255)
// turned into the interface library's key numbers, the numbering of its later
// releases (named keys from 512), kept here as data. The library this build
// links predates those numbers: it reads keys from an array of held flags
// indexed by the application's own numbers, and names the few keys it needs
// for text editing and navigation through a key map. The overlay holds its
// flags at (key number - OVERLAY_KEY_BASE) and fills the map from the table.
#pragma once

#include <cstdint>

// Named key numbers of the table (the interface's later numbering).
enum OverlayKey : int32_t {
    OVERLAY_KEY_NONE = 0,
    OVERLAY_KEY_TAB = 512,
    OVERLAY_KEY_LEFT = 513,
    OVERLAY_KEY_RIGHT = 514,
    OVERLAY_KEY_UP = 515,
    OVERLAY_KEY_DOWN = 516,
    OVERLAY_KEY_PAGE_UP = 517,
    OVERLAY_KEY_PAGE_DOWN = 518,
    OVERLAY_KEY_HOME = 519,
    OVERLAY_KEY_END = 520,
    OVERLAY_KEY_INSERT = 521,
    OVERLAY_KEY_DELETE = 522,
    OVERLAY_KEY_BACKSPACE = 523,
    OVERLAY_KEY_SPACE = 524,
    OVERLAY_KEY_ENTER = 525,
    OVERLAY_KEY_ESCAPE = 526,
    OVERLAY_KEY_LEFT_CTRL = 527,
    OVERLAY_KEY_A = 546,
    OVERLAY_KEY_C = 548,
    OVERLAY_KEY_V = 567,
    OVERLAY_KEY_X = 569,
    OVERLAY_KEY_Y = 570,
    OVERLAY_KEY_Z = 571,
    OVERLAY_KEY_LAST = 614,  // KeypadAdd, the table's largest
};

// The held-flag array index of a key number.
constexpr int32_t OVERLAY_KEY_BASE = 256;

// 0 (no key) for codes below 8, above 222 and without a row; the generic
// Shift, Control and Alt codes (16, 17, 18) have none: their sided codes do.
int32_t DebugOverlay_VirtualKeyToImGuiKey(int32_t code);

struct ImGuiIO;
// The library's key map, from the table.
void OverlayKeys_FillKeyMap(ImGuiIO& io);
// Held flags and modifiers for one frame: down(code) for the runner's codes.
// The modifiers follow the generic codes every frame, whether or not any
// other key is held, so that releasing Ctrl alone releases it.
void OverlayKeys_Feed(ImGuiIO& io, bool (*down)(int32_t code));
