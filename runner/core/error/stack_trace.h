// The call chain of compiled code: every running compiled script or event
// keeps a StackTraceFrame on its own stack, linked to its caller's, so that a
// runtime error can name the scripts and lines it happened in.
#pragma once

#include <cstdint>

struct StackTraceFrame;

// The innermost frame; null while no compiled routine runs. The compiled
// game's link record points at this variable.
extern StackTraceFrame* g_StackTraceHead;

// Pushed by its constructor and popped by its destructor, so a frame declared
// first in a compiled routine leaves the chain on every exit, a thrown
// script exception included.
struct StackTraceFrame {
    StackTraceFrame* next;
    const char* name;  // the compiled routine's name
    int32_t line;      // 0 on entry; the routine stores each statement's source line here

    explicit StackTraceFrame(const char* routineName) : next(g_StackTraceHead), name(routineName), line(0)
    {
        g_StackTraceHead = this;
    }
    ~StackTraceFrame() { g_StackTraceHead = next; }
    StackTraceFrame(const StackTraceFrame&) = delete;
    StackTraceFrame& operator=(const StackTraceFrame&) = delete;
};

// The number of frames on the chain.
int32_t StackTrace_Depth();

// A frame as error messages show it: "name (line N)", or the name alone when
// the line is negative. The text comes from the memory manager; String_Free it.
char* StackTrace_FrameText(const StackTraceFrame* frame);

// The texts of every frame, innermost first, in an array from the memory
// manager (null when the chain is empty); count receives their number.
char** StackTrace_CollectTexts(int32_t* count);
// Frees the texts still in the array (a slot may have been taken and nulled) and the array.
void StackTrace_FreeTexts(char** texts, int32_t count);
