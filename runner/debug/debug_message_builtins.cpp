// show_debug_message and show_debug_message_ext.
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_message.h"
#include "runner/lang/placeholder_format.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Reads each value as a string argument, formats, and writes the line.
void WriteFormatted(const char* format, const RValue* values, int32_t count)
{
    // At least one slot is requested, so a format without values does not ask for an empty block.
    auto** texts = static_cast<const char**>(MM_Alloc(sizeof(char*) * static_cast<uint64_t>(count > 0 ? count : 1)));
    for (int32_t i = 0; i < count; ++i) texts[i] = Arg_GetString(values, i);
    char* formatted = String_FormatPlaceholders(format, texts, count);
    // Only the pointer array is released here, and not before the formatter has read through it;
    // the strings it points to are not freed.
    MM_Free(texts);
    RValue line;
    RValue_InitString(&line, formatted);
    MM_Free(formatted);
    DebugMessage_Write(&line);
    RValue_Release(&line);
}

}  // namespace

void F_ShowDebugMessage(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc == 0) {
        // Nothing was passed: shown as the missing value it is.
        RValue missing;
        RValue_InitUndefined(&missing);
        DebugMessage_Write(&missing);
        return;
    }
    // Placeholders need a string format and at least one value. Otherwise the first argument alone
    // is written and the rest are ignored: (5, "a") writes 5.
    if (argc < 2 || RValue_Kind(&args[0]) != VALUE_STRING) {
        DebugMessage_Write(&args[0]);
        return;
    }
    // The values start after the format, so the first one handed to the formatter is args[1].
    WriteFormatted(RValue_GetStringOrEmpty(&args[0]), args + 1, argc - 1);
}

// The argument count is not consulted, so the caller must supply both arguments.
void F_ShowDebugMessageExt(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                           RValue* args)
{
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("string_build_ext :: argument 0 is not a string");
        return;
    }
    if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Show("string_build_ext :: argument 1 is not an array");
        return;
    }
    // A null array counts as one with no values: the count of 0 keeps the null item pointer from
    // being read.
    const RefArray* array = args[1].arr;
    WriteFormatted(RValue_GetStringOrEmpty(&args[0]), array != nullptr ? array->m_pItems : nullptr,
                   array != nullptr ? array->m_length : 0);
}
