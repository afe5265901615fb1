/*
 * Drains SDL's event queue and hands the translated events to a handler in queue order.
 * WindowEvents_Pump polls, Translate turns one SDL event into none, one or several window events,
 * and Pass calls the handler, counts and remembers a stop. The own-window count and flag are
 * shared between passes: opening a message box sets them, translating a focus loss reads the flag,
 * and a pass that empties the queue with no such window open clears it.
 */
#include "platform/window/window_events.h"

#include <SDL.h>

#include "platform/window/virtual_keys.h"

namespace {

// Our own windows open now, and whether one was open since the last pass
// that drained the queue: the focus events of such a window arrive only
// when the queue is next drained, after the box has closed.
int32_t s_ownWindowsOpen = 0;
bool s_ownWindowSincePass = false;

// The KMOD masks cover the left and right keys together, so either side sets the one bit.
uint32_t ModifiersOf(uint16_t mod)
{
    uint32_t modifiers = 0;
    if ((mod & KMOD_SHIFT) != 0) modifiers |= MODIFIER_SHIFT;
    if ((mod & KMOD_ALT) != 0) modifiers |= MODIFIER_ALT;
    if ((mod & KMOD_CTRL) != 0) modifiers |= MODIFIER_CONTROL;
    return modifiers;
}

// SDL numbers the middle button 2 and the right one 3, the reverse of the numbers here. Whatever
// is not listed counts as 5.
int32_t ButtonOf(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    default: return 5;
    }
}

// Fields that a kind does not fill stay zero.
WindowEvent Blank(WindowEventKind kind, uint32_t windowId)
{
    WindowEvent event{};
    event.kind = kind;
    event.windowId = windowId;
    return event;
}

// The pass in progress: counts what it handed over and remembers a stop.
struct Pass {
    WindowEventHandler handler;
    void* user;
    int32_t handed = 0;
    bool stopped = false;

    void Hand(const WindowEvent& event)
    {
        // One SDL event can make several window events; once the handler has stopped the pass, the
        // rest of them are dropped uncounted.
        if (stopped) return;
        // Counted before the handler answers, so the event that stops the pass is included.
        ++handed;
        if (!handler(event, user)) stopped = true;
    }
};

void HandCharacter(Pass& pass, uint32_t windowId, uint32_t codePoint)
{
    WindowEvent event = Blank(WindowEventKind::Character, windowId);
    // Code points from 0x10000 on go out as a surrogate pair, high unit first: 0x1F600 leaves
    // 0xF600, which gives 0xD83D and then 0xDE00.
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        event.character = 0xD800 + (codePoint >> 10);
        pass.Hand(event);
        event.character = 0xDC00 + (codePoint & 0x3FF);
    } else {
        event.character = codePoint;
    }
    pass.Hand(event);
}

void HandText(Pass& pass, uint32_t windowId, const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        uint32_t codePoint = *bytes;
        int32_t follow = 0;
        // The lead byte of a UTF-8 sequence tells how many bytes follow and which of its bits
        // count. For C3 A9, C3 leaves 3 with one byte to follow, and (3 << 6) | 0x29 gives 0xE9.
        if (codePoint >= 0xF0) {
            codePoint &= 0x07;
            follow = 3;
        } else if (codePoint >= 0xE0) {
            codePoint &= 0x0F;
            follow = 2;
        } else if (codePoint >= 0xC0) {
            codePoint &= 0x1F;
            follow = 1;
        }
        ++bytes;
        // Stops at the first byte that is not a continuation byte, the closing zero included, so a
        // cut-off sequence does not run past the end of the text; the bits gathered so far are
        // handed on.
        for (; follow > 0 && (*bytes & 0xC0) == 0x80; --follow, ++bytes) codePoint = (codePoint << 6) | (*bytes & 0x3F);
        HandCharacter(pass, windowId, codePoint);
    }
}

// Characters that a key makes without SDL calling them text: the control
// characters of Backspace, Tab, Enter and Escape, and Control with a letter.
uint32_t ControlCharacterOf(int32_t key, uint32_t modifiers)
{
    switch (key) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: break;
    }
    // Control with C gives 3. Alt rules this out because Control and Alt together serve as AltGr,
    // which types ordinary characters on many layouts.
    if ((modifiers & MODIFIER_CONTROL) != 0 && (modifiers & MODIFIER_ALT) == 0 && key >= 'A' && key <= 'Z')
        return static_cast<uint32_t>(key - 'A' + 1);
    return 0;
}

void Translate(Pass& pass, const SDL_Event& sdl)
{
    switch (sdl.type) {
    case SDL_QUIT: pass.Hand(Blank(WindowEventKind::Quit, 0)); break;
    case SDL_WINDOWEVENT: {
        // Close is the starting kind, which the cases below replace; window events not listed
        // return without reaching the handler.
        WindowEvent event = Blank(WindowEventKind::Close, sdl.window.windowID);
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE: break;
        case SDL_WINDOWEVENT_RESIZED: event.kind = WindowEventKind::Resized; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: event.kind = WindowEventKind::SizeChanged; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: event.kind = WindowEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = WindowEventKind::FocusLost;
            // Reads the flag and not the count, since the box may have closed before its focus
            // events are drained.
            event.toOwnWindow = s_ownWindowSincePass;
            break;
        default: return;
        }
        event.x = sdl.window.data1;
        event.y = sdl.window.data2;
        pass.Hand(event);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode code = VirtualKey_FromScancode(sdl.key.keysym.scancode);
        if (code.key == 0) return;
        WindowEvent event = Blank(sdl.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp,
                                  sdl.key.windowID);
        event.key = code.key;
        event.extended = code.extended;
        event.repeat = sdl.key.repeat != 0;
        event.modifiers = ModifiersOf(sdl.key.keysym.mod);
        pass.Hand(event);
        // The character follows its key down, repeats included, and a key up makes none. Ordinary
        // text comes separately through SDL_TEXTINPUT.
        if (sdl.type == SDL_KEYDOWN) {
            const uint32_t character = ControlCharacterOf(code.key, event.modifiers);
            if (character != 0) HandCharacter(pass, sdl.key.windowID, character);
        }
        break;
    }
    case SDL_TEXTINPUT: HandText(pass, sdl.text.windowID, sdl.text.text); break;
    case SDL_MOUSEMOTION: {
        WindowEvent event = Blank(WindowEventKind::MouseMove, sdl.motion.windowID);
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        pass.Hand(event);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // A touch arrives as its own pointer; SDL's copy of it as a click would press twice.
        if (sdl.button.which == SDL_TOUCH_MOUSEID) return;
        WindowEvent event = Blank(sdl.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseDown
                                                                  : WindowEventKind::MouseUp,
                                  sdl.button.windowID);
        event.button = ButtonOf(sdl.button.button);
        event.clicks = sdl.button.clicks;
        // SDL's button event carries no modifiers, so these are the ones in force at translation.
        event.modifiers = ModifiersOf(static_cast<uint16_t>(SDL_GetModState()));
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        pass.Hand(event);
        break;
    }
    case SDL_MOUSEWHEEL: {
        WindowEvent event = Blank(WindowEventKind::MouseWheel, sdl.wheel.windowID);
        // A flipped wheel reports its direction reversed; negating it keeps positive as away from
        // the user, so a flipped -1 becomes 120.
        const int32_t notches = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
        event.wheel = notches * 120;
        event.modifiers = ModifiersOf(static_cast<uint16_t>(SDL_GetModState()));
        int x = 0;
        int y = 0;
        // Position and held buttons come from SDL's current mouse state, not from the wheel event.
        const Uint32 held = SDL_GetMouseState(&x, &y);
        event.x = x;
        event.y = y;
        if ((held & SDL_BUTTON_LMASK) != 0) event.buttonsHeld |= HELD_LEFT;
        if ((held & SDL_BUTTON_RMASK) != 0) event.buttonsHeld |= HELD_RIGHT;
        if ((held & SDL_BUTTON_MMASK) != 0) event.buttonsHeld |= HELD_MIDDLE;
        SDL_GetGlobalMouseState(&x, &y);
        event.screenX = x;
        event.screenY = y;
        pass.Hand(event);
        break;
    }
    // The runner opens the default output: whichever output came or went,
    // the default may now be another.
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        if (sdl.adevice.iscapture == 0) pass.Hand(Blank(WindowEventKind::AudioDeviceChange, 0));
        break;
    // SDL announces a recognised controller both as a joystick and as a controller, so plugging in
    // one can hand over more than one DeviceChange.
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: pass.Hand(Blank(WindowEventKind::DeviceChange, 0)); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const WindowEventKind kind = sdl.type == SDL_FINGERDOWN   ? WindowEventKind::PointerDown
                                     : sdl.type == SDL_FINGERUP ? WindowEventKind::PointerUp
                                                                : WindowEventKind::PointerMove;
        WindowEvent event = Blank(kind, sdl.tfinger.windowID);
        // Fingers come in fractions of the window.
        int width = 0;
        int height = 0;
        // If the window no longer exists the size stays 0 and the point becomes 0, 0. Otherwise
        // 0.25 across a width of 800 gives 200.
        if (SDL_Window* window = SDL_GetWindowFromID(sdl.tfinger.windowID)) SDL_GetWindowSize(window, &width, &height);
        event.x = static_cast<int32_t>(sdl.tfinger.x * static_cast<float>(width));
        event.y = static_cast<int32_t>(sdl.tfinger.y * static_cast<float>(height));
        event.pointerId = sdl.tfinger.fingerId;
        pass.Hand(event);
        break;
    }
    default: break;
    }
}

}  // namespace

uint32_t Keyboard_GetModifiers()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? ModifiersOf(static_cast<uint16_t>(SDL_GetModState())) : 0;
}

void WindowEvents_OwnWindowOpened()
{
    ++s_ownWindowsOpen;
    s_ownWindowSincePass = true;
}

void WindowEvents_OwnWindowClosed()
{
    // Leaves the flag set, because the focus loss caused by the window may still be queued.
    if (s_ownWindowsOpen > 0) --s_ownWindowsOpen;
}

void WindowEvents_WaitFor(int32_t milliseconds)
{
    // SDL takes a negative timeout of -1 as a wait without end, so such values return here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || milliseconds <= 0) return;
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

int32_t WindowEvents_Pump(WindowEventHandler handler, void* user)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    Pass pass{handler, user};
    SDL_Event sdl;
    while (!pass.stopped && SDL_PollEvent(&sdl) != 0) Translate(pass, sdl);
    // A stopped pass may leave the focus loss queued, and an open window may still cause one, so
    // the flag outlasts both cases.
    if (!pass.stopped && s_ownWindowsOpen == 0) s_ownWindowSincePass = false;
    return pass.handed;
}
