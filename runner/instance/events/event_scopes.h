// Scopes of the dispatch routines: what a dispatch changes is put back however
// the dispatch ends, a script exception leaving the event code included, so a
// failed event never leaves the depth raised or another event's name behind.
#pragma once

#include <cstdint>

#include "runner/core/error/error_context.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_dispatch.h"

// Names the running event in g_CurrentEvent; the action number is not the
// dispatcher's and stays as it is.
class CurrentEventScope {
public:
    CurrentEventScope(int32_t type, int32_t subtype, int32_t object)
        : m_type(g_CurrentEvent.type), m_subtype(g_CurrentEvent.subtype), m_object(g_CurrentEvent.object)
    {
        g_CurrentEvent.type = type;
        g_CurrentEvent.subtype = subtype;
        g_CurrentEvent.object = object;
    }
    ~CurrentEventScope()
    {
        g_CurrentEvent.type = m_type;
        g_CurrentEvent.subtype = m_subtype;
        g_CurrentEvent.object = m_object;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    int32_t m_type;
    int32_t m_subtype;
    int32_t m_object;
};

// One level of dispatch depth for the life of the scope.
class DispatchDepthScope {
public:
    DispatchDepthScope() { ++g_EventDispatchDepth; }
    ~DispatchDepthScope() { --g_EventDispatchDepth; }
    DispatchDepthScope(const DispatchDepthScope&) = delete;
    DispatchDepthScope& operator=(const DispatchDepthScope&) = delete;

    bool TooDeep() const { return g_EventDispatchDepth > EVENT_DISPATCH_DEPTH_LIMIT; }
};

// The result of code whose result nobody reads, released however the code ends.
class DiscardedResult {
public:
    DiscardedResult() { RValue_InitUndefined(&m_value); }
    ~DiscardedResult() { RValue_Release(&m_value); }
    DiscardedResult(const DiscardedResult&) = delete;
    DiscardedResult& operator=(const DiscardedResult&) = delete;

    RValue* get() { return &m_value; }

private:
    RValue m_value;
};
