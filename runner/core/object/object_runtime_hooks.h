// What the object runtime asks of the layers above it: reading a member as
// compiled code does, an integer argument with the built-ins' error, and the
// method built-in. Each owner sets its entry as its file is loaded (a static
// initialiser beside the routine), so the entries are set before main runs.
// A null entry answers "nothing": no member, 0, an undefined method.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

struct ObjectRuntimeHooks {
    // The script layer's Variable_GetOnObject.
    bool (*getOnObject)(OVObjectBase* object, int32_t id, int32_t index, RValue* out, bool forWrite,
                        bool grow) = nullptr;
    // The script layer's Arg_GetInt32.
    int32_t (*argInt32)(const RValue* args, int32_t index) = nullptr;
    // The method built-in, which makes Method_NewUnbound's cached methods.
    void (*method)(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) = nullptr;
};
extern constinit ObjectRuntimeHooks g_ObjectRuntimeHooks;
