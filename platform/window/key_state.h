// The keyboard as the system sees it now, apart from the events queued for
// the window: what the input layer asks when it must not wait for a step.
#pragma once

#include <cstdint>

// Whether the key with this virtual-key code is held. The sided codes of
// Shift, Control and Alt (160 to 165) name one key of the pair; the plain
// codes (16 to 18) either. False while SDL's video is not running.
bool Keyboard_IsKeyDown(int32_t key);
// Num Lock's toggle state.
bool Keyboard_NumLockOn();
// Queues a key event for the window as if the key had gone down or up;
// false when the code names no key or SDL's video is not running.
bool Keyboard_SynthesiseKey(uint32_t windowId, int32_t key, bool down);
