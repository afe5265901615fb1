// The field-by-field report of what differs between two rollback states, for
// a sync test whose replay did not reproduce the saved state. Both states are
// read into detached instances and walked side by side; each difference is a
// line on the debug console naming the instance, its object and a path such
// as varMap.enemies[2].varMap.hp. The first state (base) comes first in
// every line.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

class OVObjectBase;
struct RValue;

struct RollbackDiffContext {
    // Objects and arrays already compared: data shared on one side only shows,
    // and cycles end.
    std::unordered_set<const void*> seen;
    // Every compared field is printed, whether it differs or not.
    bool verbose = false;
};

void RollbackDiff_Report(RollbackDiffContext* context, const uint8_t* base, int32_t baseLength,
                         const uint8_t* rollback, int32_t rollbackLength);
void RollbackDiff_CompareValues(RollbackDiffContext* context, int32_t i, const char* objectName,
                                const std::string& path, const RValue* base, const RValue* rollback);
void RollbackDiff_CompareVariables(RollbackDiffContext* context, int32_t i, const char* objectName,
                                   const std::string& path, const OVObjectBase* base, const OVObjectBase* rollback);
