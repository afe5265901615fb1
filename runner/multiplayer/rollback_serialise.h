// The instance section of a rollback state and the binary form of single
// values (player preferences use the value form alone).
//
// Section: s32 instance count, then one record per managed live instance:
// its built-in fields, then its set variables sorted by variable id, each as
// its name and its value. A value is its u32 kind word and a payload by kind.
// Arrays and objects other than instances are written once per state and
// then referred to by number (ReferenceKind), so shared data stays shared and
// cycles end. References keep their type code beside their index: the state
// never leaves the process, and a sprite or buffer reference must not come
// back as an instance reference.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class CInstance;
class OVObjectBase;
class RollbackBytes;
struct RValue;

enum RollbackReferenceKind : uint8_t {
    ROLLBACK_REF_FIRST = 0,  // s32 number, then the contents
    ROLLBACK_REF_AGAIN = 1,  // s32 number of the first occurrence
    ROLLBACK_REF_SELF = 2,   // the instance whose record is being written
    ROLLBACK_REF_NEW = 3,    // contents without number (an array value without record)
};

struct RollbackWriteContext {
    // Instance i of the list gets position i; an empty list means no instance mapping.
    explicit RollbackWriteContext(const std::vector<CInstance*>& instances);

    int32_t nextRefId = 0;
    std::unordered_map<const void*, int32_t> refIds;
    std::unordered_map<int32_t, int32_t> positions;
    bool mapping = false;
};

// The managed live instances of the running room in list order.
void RollbackState_CollectManaged(std::vector<CInstance*>* out);
// Writes the section; ids receives the instance list (u32 N, then the N ids).
// False, with what was written so far, when a value cannot be written.
bool RollbackState_WriteInstances(RollbackBytes* out, std::vector<uint32_t>* ids, int32_t* count);
bool RollbackState_WriteInstance(RollbackWriteContext* context, RollbackBytes* out, CInstance* instance);
// The set variables of the object in ascending id order; count receives how many.
bool RollbackState_WriteVariables(RollbackWriteContext* context, RollbackBytes* out, CInstance* self,
                                  OVObjectBase* object, int32_t* count);
bool RollbackState_WriteValue(RollbackWriteContext* context, RollbackBytes* out, CInstance* self,
                              const RValue* value);

// The set variables of an object (fixed slots and map), sorted by id.
struct RollbackVariable {
    int32_t id;
    const RValue* value;
};
void RollbackState_SortedVariables(const OVObjectBase* object, std::vector<RollbackVariable>* out);
