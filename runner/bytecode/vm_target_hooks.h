// What the machine asks of the layers above it about instances: variables
// read and written by target number, the instances a `with` visits, and
// target names for messages. The start-up fills the hooks; left empty, no
// target names an instance (reads and writes through one fail).
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

struct VMTargetHooks {
    // The variable on what the target number names: false with nothing
    // read; noInstance receives whether the target named no instance.
    bool (*getOnTarget)(int32_t target, int32_t id, int32_t index, RValue* out, bool* noInstance) = nullptr;
    bool (*setOnTarget)(int32_t target, int32_t id, int32_t index, RValue* value) = nullptr;
    // A write into an object (an instance's built-in variables through their setters).
    bool (*setOnObject)(OVObjectBase* object, int32_t id, int32_t index, RValue* value) = nullptr;
    // The first of what the instance iterator yields for the target (self,
    // other, the global object, the room's instances, an object's, an id's)
    // that is not an instance destroyed or waiting to be; null when none.
    OVObjectBase* (*firstOfTarget)(CInstance* self, CInstance* other, int32_t target) = nullptr;
    // The name of what the target names, for messages.
    const char* (*targetName)(CInstance* self, CInstance* other, int32_t target) = nullptr;
    // The active instances of an object index (0..99999), of every object
    // (-3) or the live instance of an id (100000 and up), in the order a
    // `with` gathers them; the list is the hook's own, valid until the next
    // call. Returns their number.
    int32_t (*gather)(int32_t target, OVObjectBase* const** list) = nullptr;
};
extern VMTargetHooks g_VMTargetHooks;
