// The event built-ins of the miscellaneous group: event_inherited,
// event_perform, event_perform_async, event_user and event_perform_object.
#pragma once

class CInstance;

// What event_inherited does, for compiled event code, which calls it
// directly: the running event's type and subtype dispatched on self to the
// parent of the object that defined the running event.
void Event_PerformInherited(CInstance* self, CInstance* other);

// Registers the event rows in their order in the miscellaneous group.
void EventFunctions_Register();
