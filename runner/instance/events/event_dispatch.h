// Event dispatch: every event an instance gets, from whichever phase raised
// it, runs through here. The event is found in an object's event map, which
// already holds inherited events, so dispatch never walks the parent chain.
//
// While an event runs, g_CurrentEvent (runner/core/error/error_context.h) names it:
// the built-in variables event_type, event_number and event_object read it,
// event_inherited goes on from its object, and error texts show it.
#pragma once

#include <cstdint>

class CInstance;
struct CEvent;

// Nested dispatches that found an event; a dispatch deeper than the limit
// is reported and does not run.
extern int32_t g_EventDispatchDepth;
constexpr int32_t EVENT_DISPATCH_DEPTH_LIMIT = 32;

// Read by the built-in variable argument_relative; cleared while event code runs.
extern bool g_ArgumentRelative;

// Runs the event (type, subtype) of the object's map on self with other.
// The object is usually self's own; event_inherited passes the parent and
// event_perform_object any object. Nothing runs without a room, for an object
// or event that does not exist, or (for most types) while a room change is
// pending. A script exception leaving the event goes on to the caller, with
// the current event and the depth restored.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The same without the checks of self, the room and a pending room change.
void PerformEventNoCheck(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent with self's own object; nothing when self is null. A script
// exception leaving the event ends the game as an uncaught exception.
void Instance_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The event for every live instance of the room's active list, each as its
// own other; nothing while a room change is pending.
void PerformEventAll(int32_t type, int32_t subtype);
// One moment of a time line: a script, or event code, run with the current
// event naming the time line and the moment's time. Nothing while a room
// change is pending.
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);
// Runs the event's code, if it has any, with argument_relative cleared.
void Event_RunCode(const CEvent* event, CInstance* self, CInstance* other);

// The data map of the event being run (a sequence message, a gesture, a
// skeleton event); -1 when it has none. Whoever raises such an event sets
// it around the run and puts -1 back.
int32_t Event_GetCurrentDataMap();
void Event_SetCurrentDataMap(int32_t map);
