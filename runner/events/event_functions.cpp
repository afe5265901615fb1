/*
 * Turns script arguments into calls of the event dispatcher, the asynchronous queue and the
 * instance's alarms. Performed events run before the handler returns, while an asynchronous one is
 * only posted for the asynchronous pass. The handlers do not look at argc, so the caller must
 * supply every argument they fetch. Only F_AlarmGet writes its result.
 */
#include "runner/events/event_functions.h"

#include "runner/collections/async_queue.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

void F_EventInherited(RValue& /*result*/, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* /*args*/)
{
    Event_PerformInherited(self, other);
}

void F_EventPerform(RValue& /*result*/, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    const int32_t type = Arg_GetInt32(args, 0);
    const int32_t subtype = Arg_GetInt32(args, 1);
    Instance_PerformEvent(self, other, type, subtype);
}

// The event is taken from the named object, while self stays the instance it runs on.
void F_EventPerformObject(RValue& /*result*/, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    const auto object = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_OBJECT));
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t subtype = Arg_GetInt32(args, 2);
    PerformEvent(self, other, object, type, subtype);
}

// The script passes the subtype first and the map second; AsyncEvent_Post takes them the other way
// round.
void F_EventPerformAsync(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t subtype = Arg_GetInt32(args, 0);
    const auto map = static_cast<int32_t>(Arg_GetRef(args, 1, REFTYPE_DS_MAP));
    AsyncEvent_Post(map, subtype);
}

void F_EventUser(RValue& /*result*/, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    const int32_t user = Arg_GetInt32(args, 0);
    // User events are a run of Other subtypes, so argument 3 performs EVENT_OTHER_USER_0 + 3.
    Instance_PerformEvent(self, other, EVENT_OTHER, EVENT_OTHER_USER_0 + user);
}

// The search starts from the object that defined the running event, not from self's own object. If
// A has parent B and B has parent C, an instance of A running B's event goes on to C; starting
// from A would run B again.
void Event_PerformInherited(CInstance* self, CInstance* other)
{
    const CObjectDef* object = Object_Get(g_CurrentEvent.object);
    if (object == nullptr) {
        Error_Show("Attempt to dispatch event on non-instance object");
        return;
    }
    // A parent of -1 names no object: the dispatch finds nothing.
    PerformEvent(self, other, object->m_parentIndex, g_CurrentEvent.type, g_CurrentEvent.subtype);
}

void F_AlarmGet(RValue& result, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t alarm = Arg_GetInt32(args, 0);
    // Without an instance the answer is -1, the same as for an alarm number out of range.
    RValue_InitReal(&result, self != nullptr ? Instance_GetAlarm(self, alarm) : -1.0);
}

void F_AlarmSet(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t alarm = Arg_GetInt32(args, 0);
    const int32_t steps = Arg_GetInt32(args, 1);
    // Without an instance the write is dropped, after both arguments have been converted.
    if (self != nullptr) Instance_SetAlarm(self, alarm, steps);
}
