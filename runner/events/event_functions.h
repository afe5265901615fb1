// The event built-ins of the miscellaneous group: event_inherited,
// event_perform, event_perform_async, event_user and event_perform_object,
// and the alarm built-ins alarm_get and alarm_set.
#pragma once

#include "runner/core/routines.h"

class CInstance;

// What event_inherited does, for compiled event code, which calls it
// directly: the running event's type and subtype dispatched on self to the
// parent of the object that defined the running event.
void Event_PerformInherited(CInstance* self, CInstance* other);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_EventInherited(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_EventPerform(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_EventPerformAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_EventUser(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_EventPerformObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Alarms 0 to 11 of self; any other alarm reads -1 and ignores a write.
void F_AlarmGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AlarmSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
