// string and string_ext: any value as text, and texts built from a format
// with numbered placeholders.
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value_text.h"
#include "runner/lang/placeholder_format.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace {

// The argument texts of one format.
class ArgumentTexts {
public:
    // Arguments stay as they are for the whole call, so their texts are used
    // where they lie. The getter's messages number them as they stand among
    // the arguments.
    ArgumentTexts(const RValue* args, int32_t first, int32_t end)
    {
        for (int32_t i = first; i < end; ++i) m_texts.push_back(Arg_GetString(args, i));
    }

    // A struct element's toString is game code that may change the array: the
    // length is read on every pass and each text is copied before the next
    // element's, which could release an earlier element's string.
    explicit ArgumentTexts(const RefArray* array)
    {
        for (int32_t i = 0; array != nullptr && i < array->m_length; ++i)
            m_copies.emplace_back(Arg_GetString(array->m_pItems, i));
        for (const std::string& copy : m_copies) m_texts.push_back(copy.c_str());
    }

    void Format(RValue* result, const char* format) const
    {
        char* formatted = String_FormatPlaceholders(format, m_texts.data(), static_cast<int32_t>(m_texts.size()));
        string_builtins::AdoptText(result, formatted, std::strlen(formatted));
    }

private:
    std::vector<std::string> m_copies;
    std::vector<const char*> m_texts;
};

// The value's text form as a new string.
void SetValueText(RValue* result, const RValue* value)
{
    char* base = static_cast<char*>(MM_Alloc(256));
    base[0] = '\0';
    char* cursor = base;
    int32_t capacity = 256;
    try {
        RValue_AppendString(&cursor, &base, &capacity, value);
    } catch (...) {
        MM_Free(base);
        throw;
    }
    const size_t length = static_cast<size_t>(cursor - base);
    if (static_cast<size_t>(capacity) > length + 1) base = static_cast<char*>(MM_ReAlloc(base, length + 1));
    string_builtins::AdoptText(result, base, length);
}

}  // namespace

void F_String(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc == 0) {
        // Nothing was passed: the text of the missing value.
        RValue missing;
        RValue_InitUndefined(&missing);
        SetValueText(&result, &missing);
        return;
    }
    if (argc < 2 || RValue_Kind(&args[0]) != VALUE_STRING) {
        SetValueText(&result, &args[0]);
        return;
    }
    const ArgumentTexts texts(args, 1, argc);
    texts.Format(&result, RValue_GetStringOrEmpty(&args[0]));
}

void F_StringExt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("string_ext :: argument 0 is not a string");
        return;
    }
    if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Show("string_ext :: argument 1 is not an array");
        return;
    }
    const ArgumentTexts texts(args[1].arr);
    texts.Format(&result, RValue_GetStringOrEmpty(&args[0]));
}
