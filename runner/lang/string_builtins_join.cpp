// Texts built from several values: concatenation and joining, of arguments
// or of a range of an array's elements.
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/lang/array_builtins.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The texts of a range of the array's elements (the offset in
// args[offsetIndex], the length after it), with the delimiter between each
// two. Element messages number the element as its index + 1.
void JoinRange(RValue& result, const RefArray* array, const char* delimiter, int32_t argc, const RValue* args,
               int32_t offsetIndex)
{
    const int32_t n = array != nullptr ? array->m_length : 0;
    const ArrayRange range = ArrayRange_FromArguments(n, argc, args, offsetIndex);
    const size_t delimiterLength = std::strlen(delimiter);
    string_builtins::TextBuilder built(0);
    bool first = true;
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t i = range.Position(k);
        // A struct's toString is game code that may shorten the array.
        if (i >= array->m_length) continue;
        if (!first) built.Append(delimiter, delimiterLength);
        built.Append(Arg_GetString(array->m_pItems, i));
        first = false;
    }
    built.MoveTo(&result);
}

}  // namespace

void F_StringConcat(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc == 0) {
        Error_Show("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    string_builtins::TextBuilder built(0);
    for (int32_t i = 0; i < argc; ++i) built.Append(Arg_GetString(args, i));
    built.MoveTo(&result);
}

void F_StringConcatExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 1 || RValue_Kind(&args[0]) != VALUE_ARRAY) {
        Error_Show("string_build_ext :: argument 0 is not an array");
        return;
    }
    JoinRange(result, args[0].arr, "", argc, args, 1);
}

void F_StringJoin(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 2) {
        string_builtins::SetTextRange(&result, "", 0);
        return;
    }
    const char* delimiter = Arg_GetString(args, 0);
    const size_t delimiterLength = std::strlen(delimiter);
    string_builtins::TextBuilder built(0);
    for (int32_t i = 1; i < argc; ++i) {
        if (i > 1) built.Append(delimiter, delimiterLength);
        built.Append(Arg_GetString(args, i));
    }
    built.MoveTo(&result);
}

void F_StringJoinExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 2) {
        string_builtins::SetTextRange(&result, "", 0);
        return;
    }
    if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Show("string_build_ext :: argument 1 is not an array");
        return;
    }
    const char* delimiter = Arg_GetString(args, 0);
    JoinRange(result, args[1].arr, delimiter, argc, args, 2);
}
