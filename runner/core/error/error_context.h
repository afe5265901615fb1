// What the error path reads of the code that was running when an error came:
// the current event, the room whose creation code runs, the shader being
// compiled, the bytecode machine's position, and the names of objects, rooms
// and time lines. The subsystems that own this state keep it current; until
// they exist everything here holds the values of "nothing running".
#pragma once

#include <cstdint>

class OVObjectBase;
struct VMContext;

// Event type values with a meaning of their own in error texts.
constexpr int32_t EVENT_TYPE_ROOM_CREATION_CODE = -2;
constexpr int32_t EVENT_TYPE_SHADER_COMPILE = -1;
constexpr int32_t EVENT_TYPE_TIMELINE_MOMENT = 100000;

// The running event; kept by event dispatch.
struct CurrentEventState {
    int32_t type = 0;
    int32_t subtype = 0;  // the moment's time for a time line moment
    int32_t object = -1;  // the defining object, or the time line of a moment
    int32_t action = 0;   // nothing sets it; error texts show it plus one
};
extern CurrentEventState g_CurrentEvent;

// The room whose creation code runs while the event type is -2.
extern int32_t g_CreationCodeRoom;

// Kept by the shader compiler, which also sets the event type to -1.
struct ShaderErrorContext {
    const char* shaderName = nullptr;
    bool fragmentStage = false;  // else the vertex stage failed
};
extern ShaderErrorContext g_ShaderErrorContext;

// Where the bytecode machine is, for messages.
struct VMErrorLocation {
    const char* codeName = nullptr;
    bool hasLineInfo = false;
    int32_t line = 0;
    const char* sourceLine = nullptr;  // the source text of that line
    OVObjectBase* self = nullptr;
    OVObjectBase* other = nullptr;
};

// What the error path asks of other subsystems, which set these hooks as
// they load (the bytecode machine and time lines are not built yet). A null
// entry answers "nothing": no machine running, no name.
struct ErrorContextHooks {
    // True with the location filled while the bytecode machine runs code.
    bool (*vmLocation)(VMErrorLocation* out) = nullptr;
    // Ends the machine's run after an error while errors are suppressed.
    void (*vmEndRun)(VMContext* context) = nullptr;
    const char* (*objectName)(int32_t index) = nullptr;
    const char* (*roomName)(int32_t index) = nullptr;
    const char* (*timeLineName)(int32_t index) = nullptr;
};
extern ErrorContextHooks g_ErrorContextHooks;

// The names error texts use: "<undefined>" when there is none.
const char* ErrorContext_ObjectName(int32_t index);
const char* ErrorContext_RoomName(int32_t index);
const char* ErrorContext_TimeLineName(int32_t index);

// False (location cleared) when the machine is not running.
bool ErrorContext_VMLocation(VMErrorLocation* out);

// The action number of error texts: the current action index + 1, or, while
// the machine runs an object's code unit whose name ends in digits, those digits.
int32_t ErrorContext_ActionNumber(const VMErrorLocation* location);

// The context text of an error (at most 32767 characters) into out.
void ErrorContext_Format(char* out, int32_t capacity, const char* text, const VMErrorLocation* location);
constexpr int32_t ERROR_CONTEXT_CAPACITY = 32768;
