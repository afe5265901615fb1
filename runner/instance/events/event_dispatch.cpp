#include "runner/instance/events/event_dispatch.h"

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/run_flags.h"
#include "runner/instance/events/event_scopes.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/code.h"

int32_t g_EventDispatchDepth = 0;
bool g_ArgumentRelative = false;

namespace {

constexpr int32_t kNoRoomChange = -1;

// Create, Destroy, Alarm, Other and PreCreate: the events a persistent
// instance, or any instance of a persistent room, still gets while a room
// change is pending, since it lives on after the change.
constexpr uint32_t kTypesRunDuringRoomChange =
    1u << EVENT_CREATE | 1u << EVENT_DESTROY | 1u << EVENT_ALARM | 1u << EVENT_OTHER | 1u << EVENT_PRE_CREATE;

bool HeldBackByRoomChange(const CInstance* self, int32_t type)
{
    if (g_NewRoomCode == kNoRoomChange) return false;
    const bool persistent = (self->m_Instflags & INSTANCE_PERSISTENT) != 0 || g_RunWorld->m_persistent;
    const bool typeRuns = type >= 0 && type <= EVENT_TYPE_LAST && (kTypesRunDuringRoomChange & (1u << type)) != 0;
    return !(persistent && typeRuns);
}

// The saved flag comes back also when the event code throws.
class ArgumentRelativeCleared {
public:
    ArgumentRelativeCleared() : m_saved(g_ArgumentRelative) { g_ArgumentRelative = false; }
    ~ArgumentRelativeCleared() { g_ArgumentRelative = m_saved; }
    ArgumentRelativeCleared(const ArgumentRelativeCleared&) = delete;
    ArgumentRelativeCleared& operator=(const ArgumentRelativeCleared&) = delete;

private:
    bool m_saved;
};

}  // namespace

void PerformEventNoCheck(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    const CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr) return;
    const CEvent* event = Object_FindEvent(object, type, subtype);
    if (event == nullptr) return;

    DispatchDepthScope depth;
    if (depth.TooDeep()) {
        Error_Show("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    CurrentEventScope current(type, subtype, event->m_owner);
    if (event->m_pCode != nullptr) Event_RunCode(event, self, other);
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    if (!Instance_IsInstance(self)) {
        Error_Show("Attempt to dispatch event on non-instance object");
        // Back here only while errors are suppressed or before the game is
        // loaded: event code must not run with a self that has no instance fields.
        return;
    }
    if (g_RunWorld == nullptr) return;
    if (type == EVENT_CLEAN_UP) {
        // An error noted while errors were suppressed and not reported yet.
        if (g_ErrorPending) return;
    } else if (HeldBackByRoomChange(self, type)) {
        return;
    }
    PerformEventNoCheck(self, other, objectIndex, type, subtype);
}

void Instance_PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (self == nullptr) return;
    // Something other than an instance has no object; PerformEvent reports it.
    const int32_t objectIndex = Instance_IsInstance(self) ? self->i_objectindex : -1;
    try {
        PerformEvent(self, other, objectIndex, type, subtype);
    } catch (OVQWLException& exception) {
        VM_UncaughtException(&exception.value);
    }
}

void PerformEventAll(int32_t type, int32_t subtype)
{
    if (g_NewRoomCode != kNoRoomChange || g_RunWorld == nullptr) return;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr;) {
        // Taken first: the event may move this instance within the list.
        CInstance* next = instance->m_pNext;
        if ((instance->m_Instflags & INSTANCE_INACTIVE_MASK) == 0)
            PerformEvent(instance, instance, instance->i_objectindex, type, subtype);
        instance = next;
    }
}

void Event_RunCode(const CEvent* event, CInstance* self, CInstance* other)
{
    ArgumentRelativeCleared cleared;
    if (event->m_pCode == nullptr) return;
    DiscardedResult result;
    if (!Code_ExecuteChecked(self, other, event->m_pCode, result.get(), 1))
        Error_ShowText(g_LastErrorText != nullptr ? g_LastErrorText->Text() : "");
}
