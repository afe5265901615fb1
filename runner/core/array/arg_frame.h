// The argument frame of a compiled script: its own copies of the arguments it
// was called with, padded with undefined values up to the number it declares,
// so that it may read and change every declared argument.
#pragma once

#include <cstdint>

struct RValue;

// args points into one block: count pointers followed by the count values they
// address. An empty frame has no block. The destructor frees what the frame
// still holds, so a frame on a routine's stack is released on every exit.
struct ArgFrame {
    int32_t count = 0;
    RValue** args = nullptr;

    ArgFrame() = default;
    ~ArgFrame();
    ArgFrame(const ArgFrame&) = delete;
    ArgFrame& operator=(const ArgFrame&) = delete;
};

// frame must be empty. count = the larger of argc and minimum; the first argc
// values are counted copies of the arguments (a null pointer among them gives
// undefined), the rest undefined.
void ArgFrame_Init(ArgFrame* frame, int32_t argc, int32_t minimum, RValue** args);
// Releases every value and the block; the frame is empty afterwards.
void ArgFrame_Free(ArgFrame* frame);
