// What the variable built-in files share: targets and names resolved.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

namespace variable_builtins {

// The object a target value names, or null (see variable_builtins.h).
OVObjectBase* ResolveTarget(const RValue* target, CInstance* self, CInstance* other);
// A built-in variable's row, else the name's variable id; for reading no new
// id is made (-1 for a name never used), for writing a new name is added.
int32_t ReadId(const char* name);
int32_t WriteId(const char* name);
// Ids a variable map can hold: its hash is the id plus one, and a hash of 0 marks a free slot.
inline bool IsStorableId(int32_t id) { return id >= 0 && id < INT32_MAX; }
// Structs are objects that are not instances.
bool IsStruct(const RValue* value);

}  // namespace variable_builtins
