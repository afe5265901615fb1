// The arguments a drawing built-in reads by position. Several handlers read
// more arguments than their row declares, and compiled code passes only what
// the call names: positions past the end read as undefined here, so the
// getter reports its type message instead of reading beyond the call's values.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DrawArgs {
public:
    static constexpr int32_t kMaxRead = 16;

    DrawArgs(const RValue* args, int32_t argc, int32_t reads) : m_args(args)
    {
        if (argc >= reads) return;
        for (int32_t i = 0; i < kMaxRead; ++i) {
            if (i < argc) {
                m_padded[i] = args[i];
            } else {
                RValue_InitUndefined(&m_padded[i]);
            }
        }
        m_args = m_padded;
    }
    DrawArgs(const DrawArgs&) = delete;
    DrawArgs& operator=(const DrawArgs&) = delete;

    operator const RValue*() const { return m_args; }  // NOLINT(google-explicit-constructor)

private:
    const RValue* m_args;
    RValue m_padded[kMaxRead];
};
