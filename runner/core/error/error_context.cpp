/*
 * Builds the heading and text of an error message from state other subsystems keep in globals and
 * hooks. ErrorContext_Format picks a layout by the current event type and fills it with names
 * looked up through the hooks and an action number. The number comes from the event state or from
 * the name of the running code unit. Missing hooks and unknown names give fixed answers, so a
 * message can be built before the subsystems have loaded.
 */
#include "runner/core/error/error_context.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/error/error_event_names.h"

CurrentEventState g_CurrentEvent;
int32_t g_CreationCodeRoom = -1;
ShaderErrorContext g_ShaderErrorContext;
ErrorContextHooks g_ErrorContextHooks;

namespace {

const char* NameOrUndefined(const char* (*lookup)(int32_t), int32_t index)
{
    // A missing hook and a hook that returns null are treated alike, so the result is never null
    // and can go straight to %s.
    const char* name = lookup != nullptr ? lookup(index) : nullptr;
    return name != nullptr ? name : "<undefined>";
}

}  // namespace

const char* ErrorContext_ObjectName(int32_t index) { return NameOrUndefined(g_ErrorContextHooks.objectName, index); }
const char* ErrorContext_RoomName(int32_t index) { return NameOrUndefined(g_ErrorContextHooks.roomName, index); }
const char* ErrorContext_TimeLineName(int32_t index)
{
    return NameOrUndefined(g_ErrorContextHooks.timeLineName, index);
}

bool ErrorContext_VMLocation(VMErrorLocation* out)
{
    *out = VMErrorLocation{};
    if (g_ErrorContextHooks.vmLocation == nullptr) return false;
    // A hook may write part of the location before returning false, so it is cleared again below
    // and callers never see a half-filled one.
    if (g_ErrorContextHooks.vmLocation(out)) return true;
    *out = VMErrorLocation{};
    return false;
}

int32_t ErrorContext_ActionNumber(const VMErrorLocation* location)
{
    // The stored index counts from 0 and messages from 1, so the default 0 is shown as 1.
    int32_t action = g_CurrentEvent.action + 1;
    if (location == nullptr || !location->hasLineInfo || location->codeName == nullptr) return action;
    // Object code units are named "qwl_Object_<object>_<event>_<number>".
    const char* name = location->codeName;
    if (std::strncmp(name, "qwl_Object", 10) != 0) return action;
    const size_t length = std::strlen(name);
    // For qwl_Object_door_Step_12 the length is 23 and the scan stops at 21, so the action number
    // is 12. Without trailing digits both stay equal and the event's number is kept.
    size_t digits = length;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
    if (digits < length) action = static_cast<int32_t>(std::strtol(name + digits, nullptr, 10));
    return action;
}

void ErrorContext_Format(char* out, int32_t capacity, const char* text, const VMErrorLocation* location)
{
    const size_t size = static_cast<size_t>(capacity);
    // The event type also decides how the other fields are read: for a time line moment, subtype
    // is the time step and object the time line's index. In each layout the error text follows the
    // heading, so snprintf cuts an overlong message at its end and the heading survives.
    switch (g_CurrentEvent.type) {
    case EVENT_TYPE_ROOM_CREATION_CODE:
        std::snprintf(out, size, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                      ErrorContext_RoomName(g_CreationCodeRoom), text);
        break;
    case EVENT_TYPE_SHADER_COMPILE:
        std::snprintf(out, size, "%s%s\n\n\n%s\n",
                      g_ShaderErrorContext.fragmentStage ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                                         : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                      g_ShaderErrorContext.shaderName != nullptr ? g_ShaderErrorContext.shaderName : "", text);
        break;
    case EVENT_TYPE_TIMELINE_MOMENT:
        std::snprintf(out, size, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", "",
                      ErrorContext_ActionNumber(location), g_CurrentEvent.subtype,
                      ErrorContext_TimeLineName(g_CurrentEvent.object), text);
        break;
    default:
        std::snprintf(out, size, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", "",
                      ErrorContext_ActionNumber(location), Event_GetName(g_CurrentEvent.type, g_CurrentEvent.subtype),
                      ErrorContext_ObjectName(g_CurrentEvent.object), text);
        break;
    }
}
