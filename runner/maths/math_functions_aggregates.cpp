// Built-ins over any number of arguments.
#include <algorithm>
#include <vector>

#include "runner/core/random.h"
#include "runner/core/value/value.h"
#include "runner/maths/math_functions.h"
#include "runner/maths/math_functions_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The winner keeps its own kind: a numeric string stays a string. The
// earliest of equal numbers wins, and comparisons with NaN never replace.
template <typename Better>
void PickExtreme(RValue& result, int32_t argc, RValue* args, Better better)
{
    if (argc <= 0) {
        MathResult_SetReal(result, 0.0);
        return;
    }
    int32_t winner = 0;
    double best = Arg_GetReal(args, 0);
    for (int32_t i = 1; i < argc; ++i) {
        const double number = Arg_GetReal(args, i);
        if (better(number, best)) {
            best = number;
            winner = i;
        }
    }
    RValue_Assign(&result, &args[winner]);
}

}  // namespace

int32_t Median_CompareReals(double a, double b)
{
    const double difference = a - b;
    if (difference < 0.0) return -1;
    return difference == 0.0 ? 0 : 1;
}

void F_Min(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    PickExtreme(result, argc, args, [](double number, double best) { return number < best; });
}

void F_Max(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    PickExtreme(result, argc, args, [](double number, double best) { return number > best; });
}

void F_Mean(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        MathResult_SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    MathResult_SetReal(result, sum / argc);
}

// For an even count the upper of the two middle numbers.
void F_Median(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        MathResult_SetReal(result, 0.0);
        return;
    }
    std::vector<double> numbers(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) numbers[static_cast<size_t>(i)] = Arg_GetReal(args, i);
    // NaN makes the order inconsistent; a merge sort stays within the array
    // whatever the comparisons answer, unlike an introsort.
    std::stable_sort(numbers.begin(), numbers.end(), [](double a, double b) { return Median_CompareReals(a, b) < 0; });
    MathResult_SetReal(result, numbers[static_cast<size_t>(argc / 2)]);
}

void F_Choose(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        MathResult_SetReal(result, 0.0);
        return;
    }
    uint32_t pick = Random_IRandom(argc);
    if (pick > static_cast<uint32_t>(argc - 1)) pick = static_cast<uint32_t>(argc - 1);
    RValue_Assign(&result, &args[pick]);
}
