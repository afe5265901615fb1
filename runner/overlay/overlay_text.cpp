/*
 * Turns a value into a std::string: RValue_AppendString fills a buffer, which is copied and then
 * freed with MM_Free.
 */
#include "runner/overlay/overlay_text.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value_text.h"

std::string Overlay_ValueText(const RValue* value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, value);
    std::string text(base != nullptr ? base : "");
    MM_Free(base);
    return text;
}
