// The event numbering shared by the whole runner: an event is a type and a
// subtype, and an object's event map is keyed by both (Event_Key).
#pragma once

#include <cstdint>

enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,      // subtype: alarm 0 to 11
    EVENT_STEP = 3,       // subtype: EventStepSubtype
    EVENT_COLLISION = 4,  // subtype: the other object's index
    EVENT_KEYBOARD = 5,   // subtype: key code, while held
    EVENT_MOUSE = 6,      // subtype: the input subsystem's mouse event number
    EVENT_OTHER = 7,      // subtype: EventOtherSubtype
    EVENT_DRAW = 8,       // subtype: the rooms subsystem's drawing phase
    EVENT_KEY_PRESS = 9,  // subtype: key code
    EVENT_KEY_RELEASE = 10,
    EVENT_UNUSED = 11,  // nothing dispatches it
    EVENT_CLEAN_UP = 12,
    EVENT_GESTURE = 13,  // subtype: the gesture recogniser's number
    EVENT_PRE_CREATE = 14,
};
// The highest type an object's event map can hold.
constexpr int32_t EVENT_TYPE_LAST = EVENT_PRE_CREATE;

enum EventStepSubtype : int32_t {
    EVENT_STEP_NORMAL = 0,
    EVENT_STEP_BEGIN = 1,
    EVENT_STEP_END = 2,
};

enum EventOtherSubtype : int32_t {
    EVENT_OTHER_OUTSIDE_ROOM = 0,
    EVENT_OTHER_INTERSECT_BOUNDARY = 1,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_NO_MORE_LIVES = 6,
    EVENT_OTHER_ANIMATION_END = 7,
    EVENT_OTHER_END_OF_PATH = 8,
    EVENT_OTHER_NO_MORE_HEALTH = 9,
    EVENT_OTHER_USER_0 = 10,  // user event n is subtype 10 + n, n from 0 to 15
    EVENT_OTHER_CLOSE_BUTTON = 30,
    EVENT_OTHER_OUTSIDE_VIEW_0 = 40,
    EVENT_OTHER_BOUNDARY_VIEW_0 = 50,
    EVENT_OTHER_ANIMATION_UPDATE = 58,
    EVENT_OTHER_ANIMATION_EVENT = 59,
    EVENT_OTHER_ASYNC_FIRST = 60,
    EVENT_OTHER_ASYNC_LAST = 80,
};
