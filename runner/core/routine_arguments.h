// The argument array every road hands a built-in routine. A row's count may
// take in arguments a call leaves out; the routine then still reads as many
// values as it declares, those not passed undefined (so a missing argument
// meets the getter's own type error), and is told how many were passed, so
// that it can tell an argument left out from one given as undefined. A call
// with more values than the row declares hands them all on.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"
#include "runner/core/value/value.h"

class RoutineArguments {
public:
    // A contiguous list: used as it is when it is long enough, else copied
    // bit for bit with the padding after it; the values go back to the list
    // when the call ends, as the routine left them.
    RoutineArguments(RValue* args, int32_t argc, int32_t declared);
    // Values named by pointers, as compiled code passes them: copied bit for
    // bit (no reference changes hands) into one contiguous list.
    RoutineArguments(RValue* const* args, int32_t argc, int32_t declared);
    ~RoutineArguments();
    RoutineArguments(const RoutineArguments&) = delete;
    RoutineArguments& operator=(const RoutineArguments&) = delete;

    RValue* Values() const { return m_values; }

private:
    void Hold(int32_t argc, int32_t declared);

    static constexpr int32_t kInline = 16;
    RValue* m_given = nullptr;  // where the values go back to, or null
    int32_t m_count = 0;
    int32_t m_held = 0;
    RValue* m_values = nullptr;
    RValue m_inline[kInline];
};

// Runs a built-in routine on the list as above: argc is what the routine is told.
void Routine_CallBuiltin(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self,
                         CInstance* other, int32_t argc, RValue* args);
