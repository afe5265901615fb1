/*
 * Builds and tears down a call's argument frame in a single allocation, the pointer table first
 * and the values it addresses directly behind it. Filling publishes the block in the frame only at
 * the end. Freeing finds the values again from the table's address and the count, so neither may
 * change in between.
 */
#include "runner/core/array/arg_frame.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"

ArgFrame::~ArgFrame() { ArgFrame_Free(this); }

void ArgFrame_Init(ArgFrame* frame, int32_t argc, int32_t minimum, RValue** args)
{
    if (argc < 0) argc = 0;
    const int32_t count = argc > minimum ? argc : minimum;
    frame->count = count;
    frame->args = nullptr;
    if (count <= 0) {
        frame->count = 0;
        return;
    }
    // With argc 1 and minimum 3, n is 3: three pointers, then three values, of which the first
    // copies args[0] and the other two are undefined.
    const size_t n = static_cast<size_t>(count);
    auto** pointers = static_cast<RValue**>(MM_Alloc(n * (sizeof(RValue*) + sizeof(RValue))));
    auto* values = reinterpret_cast<RValue*>(pointers + n);
    for (int32_t i = 0; i < count; ++i) {
        pointers[i] = &values[i];
        if (i < argc && args[i] != nullptr)
            RValue_CopyConstruct(&values[i], args[i]);
        else
            RValue_InitUndefined(&values[i]);
    }
    frame->args = pointers;
}

void ArgFrame_Free(ArgFrame* frame)
{
    if (frame->args != nullptr) {
        RValue* values = reinterpret_cast<RValue*>(frame->args + frame->count);
        for (int32_t i = 0; i < frame->count; ++i) {
            RValue_Release(&values[i]);
            RValue_InitUndefined(&values[i]);
        }
        MM_Free(frame->args);
    }
    frame->args = nullptr;
    frame->count = 0;
}
