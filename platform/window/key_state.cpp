/*
 * Answers from SDL's own key state, without draining the event queue, whether a key is held, and
 * queues made-up key events. Both jobs start from a virtual-key code and need a scancode: the
 * sided codes go through a fixed switch, the others through a search that runs
 * VirtualKey_FromScancode backwards. Nothing is kept between calls.
 */
#include "platform/window/key_state.h"

#include <SDL.h>

#include "platform/window/virtual_keys.h"

namespace {

// The sided codes are told apart by scancode; VirtualKey_FromScancode gives
// Shift as one code for both sides.
SDL_Scancode KeyStateSidedScancode(int32_t key)
{
    switch (key) {
    case 0xA0: return SDL_SCANCODE_LSHIFT;
    case 0xA1: return SDL_SCANCODE_RSHIFT;
    case 0xA2: return SDL_SCANCODE_LCTRL;
    case 0xA3: return SDL_SCANCODE_RCTRL;
    case 0xA4: return SDL_SCANCODE_LALT;
    case 0xA5: return SDL_SCANCODE_RALT;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// The first scancode that maps to the key, from `from` on; SDL_NUM_SCANCODES when none.
int KeyStateNextScancode(int32_t key, int from)
{
    for (int scancode = from; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (VirtualKey_FromScancode(scancode).key == key) return scancode;
    return SDL_NUM_SCANCODES;
}

}  // namespace

bool Keyboard_IsKeyDown(int32_t key)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || key <= 0 || key > 255) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const SDL_Scancode sided = KeyStateSidedScancode(key);
    // Sided codes must end here: VirtualKey_FromScancode gives 16 to 18 for these keys, so the
    // search below would find nothing.
    if (sided != SDL_SCANCODE_UNKNOWN) return sided < count && state[sided] != 0;
    // Several scancodes can give one key, as Return and keypad Enter both give 13, so the search
    // resumes after each one that is not held.
    for (int scancode = KeyStateNextScancode(key, 0); scancode < count;
         scancode = KeyStateNextScancode(key, scancode + 1))
        if (state[scancode] != 0) return true;
    return false;
}

bool Keyboard_NumLockOn() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && (SDL_GetModState() & KMOD_NUM) != 0; }

bool Keyboard_SynthesiseKey(uint32_t windowId, int32_t key, bool down)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || key <= 0 || key > 255) return false;
    SDL_Scancode scancode = KeyStateSidedScancode(key);
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        // The lowest scancode wins: 16 queues left Shift, 13 the main Enter.
        const int found = KeyStateNextScancode(key, 0);
        if (found == SDL_NUM_SCANCODES) return false;
        scancode = static_cast<SDL_Scancode>(found);
    }
    // The modifier and repeat fields stay zero, so Translate reports this key without modifiers.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return SDL_PushEvent(&event) == 1;
}
