// Reads the instance section of a rollback state (rollback_serialise.h) back
// into the live game, or into detached instances for reports.
//
// Loading keeps the live managed instances the state names (matched by id),
// destroys the others, and makes new instances for names that no longer
// exist. Objects and arrays written once and referred to again come back
// shared; references to instances made later in the same load are completed
// once every record is read.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runner/core/value/value.h"

class CInstance;
class OVObjectBase;
class RollbackReader;

struct RollbackReadContext {
    // The saved ids in record order; empty means no instance mapping.
    explicit RollbackReadContext(std::vector<uint32_t> savedIds);

    struct Pending {
        RValue* place;
        int32_t id;
        int32_t objectIndex;
    };

    std::vector<uint32_t> ids;
    bool mapping = false;
    // Number -> the object or array record first read under it (not counted).
    std::unordered_map<int32_t, RValue> refs;
    std::vector<Pending> pending;
};

// list: u32 N, then N ids (listCount words in all); null loads without a list.
bool RollbackState_LoadInstances(RollbackReader* in, const uint32_t* list, int32_t listCount);
// Detached instances (id 0, in no room, on no list) for each record; the
// caller frees them with RollbackState_FreeDetached. False when the bytes end early.
bool RollbackState_ReadInstanceList(RollbackReader* in, std::vector<CInstance*>* out);
void RollbackState_FreeDetached(std::vector<CInstance*>* instances);
// isNew: the object index is applied; joinLists: the instance joins its object's lists.
bool RollbackState_ReadInstance(RollbackReadContext* context, RollbackReader* in, CInstance* instance, bool isNew,
                                bool joinLists);
// out is raw storage, overwritten without being released.
bool RollbackState_ReadValue(RollbackReadContext* context, RollbackReader* in, CInstance* self, OVObjectBase* owner,
                             RValue* out);
void RollbackState_ResolvePending(RollbackReadContext* context);
