// argument_relative, argument, argument0 to argument15 and argument_count:
// the arguments the running script was given, as the bytecode machine and
// script_execute publish them. Compiled scripts take theirs directly.
#include <array>
#include <utility>

#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/script.h"

using namespace instance_variables;

namespace {

// Exposes the running script's published arguments as variables, reading and writing
// g_pCurrentArguments in place without keeping a copy. One getter and one setter take the
// argument's number as the index, while a template pair is stamped out for each numbered name and
// uses the index to reach inside the argument's value. The rows are assembled at compile time and
// handed out as a span.
constexpr int32_t kNumberedArguments = 16;

// Reads and writes stay within the values the script was given: the
// published array holds no more.
bool Provided(int32_t n)
{
    // With two arguments given, n of 0 or 1 passes, and 2 shows the error.
    if (g_pCurrentArguments != nullptr && n >= 0 && n < g_CurrentArgumentCount) return true;
    Error_Show("illegal access of argument, argument is not provided to script");
    return false;
}

bool GetRelative(CInstance*, int32_t, RValue* out) { return Real(out, g_ArgumentRelative ? 1.0 : 0.0); }

// Here the index picks the argument. When it is out of range, out is left untouched.
bool GetArgument(CInstance*, int32_t index, RValue* out)
{
    if (!Provided(index)) return false;
    RValue_Release(out);
    RValue_CopyConstruct(out, &g_pCurrentArguments[index]);
    return true;
}

bool SetArgument(CInstance*, int32_t index, RValue* value)
{
    // An index outside 0 to 15 selects argument 0, so 20 writes there, whereas GetArgument would
    // refuse it.
    const int32_t n = index >= 0 && index < kNumberedArguments ? index : 0;
    if (!Provided(n)) return false;
    // The index has already chosen the slot, so the store itself goes in without one.
    Value_SetIndexed(&g_pCurrentArguments[n], value, nullptr, ARRAY_INDEX_NO_INDEX);
    return true;
}

// An argument that was not given reads as undefined with no error, while SetNumbered refuses it
// with one. For argument2[5], N is 2 and index is 5.
template <int32_t N>
bool GetNumbered(CInstance*, int32_t index, RValue* out)
{
    if (g_pCurrentArguments == nullptr || g_CurrentArgumentCount <= N) return Undefined(out);
    RValue_Release(out);
    // Leaves out as a valid value before Value_GetIndexed receives it.
    RValue_InitUndefined(out);
    Value_GetIndexed(out, &g_pCurrentArguments[N], nullptr, index, false, false);
    return true;
}

template <int32_t N>
bool SetNumbered(CInstance*, int32_t index, RValue* value)
{
    if (!Provided(N)) return false;
    Value_SetIndexed(&g_pCurrentArguments[N], value, nullptr, index);
    return true;
}

bool GetCount(CInstance*, int32_t, RValue* out) { return Real(out, g_CurrentArgumentCount); }

// Expands once per number: N of 3 gives the row "argument3" with GetNumbered<3> and
// SetNumbered<3>. The name list needs an entry for every N in the sequence, so raising
// kNumberedArguments means extending it as well.
template <int32_t... N>
constexpr std::array<GlobalVariableRow, sizeof...(N)> NumberedRows(std::integer_sequence<int32_t, N...>)
{
    constexpr const char* kNames[] = {"argument0",  "argument1",  "argument2",  "argument3", "argument4",  "argument5",
                                      "argument6",  "argument7",  "argument8",  "argument9", "argument10", "argument11",
                                      "argument12", "argument13", "argument14", "argument15"};
    return {GlobalVariableRow{kNames[N], GetNumbered<N>, SetNumbered<N>}...};
}

constexpr auto kNumbered = NumberedRows(std::make_integer_sequence<int32_t, kNumberedArguments>());

// Nineteen rows: argument_relative at 0, argument at 1, argument0 to argument15 at 2 to 17, and
// argument_count at 18.
constexpr std::array<GlobalVariableRow, kNumberedArguments + 3> MakeRows()
{
    std::array<GlobalVariableRow, kNumberedArguments + 3> rows{};
    rows[0] = {"argument_relative", GetRelative, nullptr};
    rows[1] = {"argument", GetArgument, SetArgument};
    for (int32_t i = 0; i < kNumberedArguments; ++i)
        rows[static_cast<size_t>(i + 2)] = kNumbered[static_cast<size_t>(i)];
    rows[kNumberedArguments + 2] = {"argument_count", GetCount, nullptr};
    return rows;
}

// Lives for the whole program, which keeps the span returned below valid.
constexpr auto kArgumentRows = MakeRows();

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_ArgumentRows() { return kArgumentRows; }
