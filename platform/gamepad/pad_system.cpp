/*
 * Wraps SDL's joystick and game controller support behind one start state and opaque pad handles.
 * A successful start comes before any open, and a per-frame update refreshes the state that the
 * readers then poll. Devices are found by list index, opened into a heap-allocated handle, read
 * through it and given back with Pad_Close. Both ways of opening leave a joystick in the handle,
 * so identity, attachment, rumble and raw reads share one path, and only the fixed-layout read
 * needs the controller.
 */
#include "platform/gamepad/pad_system.h"

#include <SDL.h>

struct PadHandle {
    // When this is set, joystick is borrowed from it and is released along with it.
    SDL_GameController* controller = nullptr;  // null for a raw joystick
    SDL_Joystick* joystick = nullptr;
};

namespace {

// Failed is kept apart from NotTried so that repeated starts after a failure return false at once
// instead of initialising SDL again.
enum class StartState : uint8_t { NotTried, Running, Failed };
StartState s_state = StartState::NotTried;

// Per-axis and per-button motion is read from the devices' state, never
// from the queue: only arrivals and removals are queued, for the window's
// device-change message.
constexpr uint32_t kIgnoredEvents[] = {
    SDL_JOYAXISMOTION,
    SDL_JOYBALLMOTION,
    SDL_JOYHATMOTION,
    SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,
    SDL_JOYBATTERYUPDATED,
    SDL_CONTROLLERAXISMOTION,
    SDL_CONTROLLERBUTTONDOWN,
    SDL_CONTROLLERBUTTONUP,
    SDL_CONTROLLERTOUCHPADDOWN,
    SDL_CONTROLLERTOUCHPADMOTION,
    SDL_CONTROLLERTOUCHPADUP,
    SDL_CONTROLLERSENSORUPDATE,
};

bool GetButton(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

}  // namespace

bool PadSystem_Start()
{
    // Only the first call reaches SDL, so however often this is called, one subsystem reference is
    // held for PadSystem_Stop to release.
    if (s_state == StartState::NotTried) {
        // Whether pads are read while the window lacks the focus is the
        // runner's choice; SDL's own check would also freeze every pad where
        // no desktop ever hands the focus out.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            for (uint32_t type : kIgnoredEvents) SDL_EventState(type, SDL_IGNORE);
            s_state = StartState::Running;
        } else {
            s_state = StartState::Failed;
        }
    }
    return s_state == StartState::Running;
}

void PadSystem_Stop()
{
    // SDL counts subsystem starts, so only a start that succeeded is paired with a quit. Resetting
    // the state afterwards lets the next start try again, even after a failure.
    if (s_state == StartState::Running) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_state = StartState::NotTried;
}

bool PadSystem_Running() { return s_state == StartState::Running; }


bool PadSystem_MappingAt(int32_t index, std::string* row)
{
    if (!PadSystem_Running()) return false;
    char* text = SDL_GameControllerMappingForIndex(index);
    if (text == nullptr) return false;
    // SDL allocates the row for the caller, so it is copied out and then released with SDL's own
    // free. When the result is false, row keeps its old content.
    row->assign(text);
    SDL_free(text);
    return true;
}

void PadSystem_Update()
{
    // Controller buttons and axes are worked out from joystick state through the mapping, so this
    // one update serves both kinds of handle.
    if (PadSystem_Running()) SDL_JoystickUpdate();
}

int32_t PadSystem_DeviceCount() { return PadSystem_Running() ? SDL_NumJoysticks() : 0; }

int32_t PadSystem_DeviceInstance(int32_t index)
{
    return PadSystem_Running() ? SDL_JoystickGetDeviceInstanceID(index) : -1;
}

bool PadSystem_DeviceIsController(int32_t index)
{
    return PadSystem_Running() && SDL_IsGameController(index) == SDL_TRUE;
}

PadHandle* Pad_Open(int32_t deviceIndex, bool asController)
{
    // List indices shift as devices come and go, so the index is checked against the current count
    // at the moment of opening.
    if (!PadSystem_Running() || deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) return nullptr;
    auto* pad = new PadHandle;
    if (asController) {
        pad->controller = SDL_GameControllerOpen(deviceIndex);
        if (pad->controller != nullptr) pad->joystick = SDL_GameControllerGetJoystick(pad->controller);
    } else {
        pad->joystick = SDL_JoystickOpen(deviceIndex);
    }
    // One test covers both ways of opening: a controller that failed to open never set joystick
    // either. A controller that opened without yielding a joystick is closed before the handle is
    // freed.
    if (pad->joystick == nullptr) {
        if (pad->controller != nullptr) SDL_GameControllerClose(pad->controller);
        delete pad;
        return nullptr;
    }
    return pad;
}

void Pad_Close(PadHandle* pad)
{
    if (pad == nullptr) return;
    // While the subsystem runs, each open is closed; a stopped subsystem
    // already closed them all.
    if (PadSystem_Running()) {
        // Closing the controller also gives back its joystick. Closing both would drop the open
        // count twice and could cut off another handle on the same device.
        if (pad->controller != nullptr)
            SDL_GameControllerClose(pad->controller);
        else
            SDL_JoystickClose(pad->joystick);
    }
    delete pad;
}

bool Pad_IsAttached(const PadHandle* pad)
{
    return pad != nullptr && PadSystem_Running() && SDL_JoystickGetAttached(pad->joystick) == SDL_TRUE;
}

// The same number PadSystem_DeviceInstance gives for the device, so an open pad can be matched to
// a list entry after the indices have shifted.
int32_t Pad_Instance(const PadHandle* pad) { return pad != nullptr ? SDL_JoystickInstanceID(pad->joystick) : -1; }

void Pad_GetGUID(const PadHandle* pad, uint8_t guid[16])
{
    const SDL_JoystickGUID id = SDL_JoystickGetGUID(pad->joystick);
    for (int32_t i = 0; i < 16; ++i) guid[i] = id.data[i];
}

const char* Pad_GetName(const PadHandle* pad)
{
    const char* name =
        pad->controller != nullptr ? SDL_GameControllerName(pad->controller) : SDL_JoystickName(pad->joystick);
    // The text belongs to SDL, so callers must not free it. A device without a name gives an empty
    // string, never null.
    return name != nullptr ? name : "";
}

PadKind Pad_GetKind(const PadHandle* pad)
{
    // The answer comes from the joystick, not from how the pad was opened: a pad opened raw can
    // still be Gamepad.
    switch (SDL_JoystickGetType(pad->joystick)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return PadKind::Gamepad;
    case SDL_JOYSTICK_TYPE_WHEEL: return PadKind::Wheel;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: return PadKind::ArcadeStick;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return PadKind::FlightStick;
    case SDL_JOYSTICK_TYPE_DANCE_PAD: return PadKind::DancePad;
    case SDL_JOYSTICK_TYPE_GUITAR: return PadKind::Guitar;
    case SDL_JOYSTICK_TYPE_DRUM_KIT: return PadKind::DrumKit;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD: return PadKind::ArcadePad;
    case SDL_JOYSTICK_TYPE_THROTTLE: return PadKind::Throttle;
    default: return PadKind::Unknown;
    }
}

bool Pad_ReadController(PadHandle* pad, PadControllerState* state)
{
    // On false, state is left untouched, so the caller still holds the previous reading.
    if (pad == nullptr || pad->controller == nullptr || !Pad_IsAttached(pad)) return false;
    SDL_GameController* c = pad->controller;
    struct Bit {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    static constexpr Bit kBits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BIT_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BIT_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BIT_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BIT_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, PAD_BIT_START},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BIT_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_BIT_LEFT_STICK},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_BIT_RIGHT_STICK},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BIT_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BIT_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, PAD_BIT_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_BIT_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BIT_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_BIT_Y},
    };
    uint16_t buttons = 0;
    // Held buttons are joined into one mask: Start (1 << 4 = 16) with A (1 << 12 = 4096) gives
    // 4112. Buttons outside the table are not reported, and bits 10 and 11 stay clear.
    for (const Bit& b : kBits)
        if (GetButton(c, b.button)) buttons = static_cast<uint16_t>(buttons | b.bit);
    state->buttons = buttons;
    state->leftTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state->rightTrigger = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    state->leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state->leftY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    state->rightX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state->rightY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    return true;
}

bool Pad_Rumble(PadHandle* pad, uint16_t low, uint16_t high)
{
    // A duration of 0 lasts until the next call; SDL sends nothing when the
    // strengths did not change.
    return pad != nullptr && PadSystem_Running() && SDL_JoystickRumble(pad->joystick, low, high, 0) == 0;
}

// The raw readers from here on do not check for null and need an open pad.
int32_t Pad_AxisCount(const PadHandle* pad) { return SDL_JoystickNumAxes(pad->joystick); }
int32_t Pad_ButtonCount(const PadHandle* pad) { return SDL_JoystickNumButtons(pad->joystick); }
int32_t Pad_HatCount(const PadHandle* pad) { return SDL_JoystickNumHats(pad->joystick); }
// SDL answers 0 for an index out of range, which looks the same as a centred axis, so indices are
// best kept below Pad_AxisCount.
int16_t Pad_Axis(const PadHandle* pad, int32_t index) { return SDL_JoystickGetAxis(pad->joystick, index); }
bool Pad_Button(const PadHandle* pad, int32_t index) { return SDL_JoystickGetButton(pad->joystick, index) != 0; }
uint8_t Pad_Hat(const PadHandle* pad, int32_t index) { return SDL_JoystickGetHat(pad->joystick, index); }
