/*
 * Walks the linked chain of running routines and turns it into texts, innermost first. Collecting
 * counts the frames and then walks them again, so the chain must not change in between.
 */
#include "runner/core/error/stack_trace.h"

#include <cstdio>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"

StackTraceFrame* g_StackTraceHead = nullptr;

int32_t StackTrace_Depth()
{
    int32_t depth = 0;
    for (const StackTraceFrame* frame = g_StackTraceHead; frame != nullptr; frame = frame->next) ++depth;
    return depth;
}

char* StackTrace_FrameText(const StackTraceFrame* frame)
{
    const char* name = frame->name != nullptr ? frame->name : "";
    // A negative line means no line is known; 0, the value on entry, is still printed.
    if (frame->line < 0) return String_Duplicate(name);
    const int length = std::snprintf(nullptr, 0, "%s (line %d)", name, frame->line);
    char* text = static_cast<char*>(MM_Alloc(static_cast<size_t>(length) + 1));
    std::snprintf(text, static_cast<size_t>(length) + 1, "%s (line %d)", name, frame->line);
    return text;
}

char** StackTrace_CollectTexts(int32_t* count)
{
    *count = StackTrace_Depth();
    if (*count == 0) return nullptr;
    auto** texts = static_cast<char**>(MM_AllocClear(sizeof(char*) * static_cast<size_t>(*count)));
    int32_t index = 0;
    for (const StackTraceFrame* frame = g_StackTraceHead; frame != nullptr; frame = frame->next)
        texts[index++] = StackTrace_FrameText(frame);
    return texts;
}

void StackTrace_FreeTexts(char** texts, int32_t count)
{
    // Accepts the null that StackTrace_CollectTexts returns for an empty chain.
    if (texts == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        if (texts[i] != nullptr) String_Free(texts[i]);
    MM_Free(texts);
}
