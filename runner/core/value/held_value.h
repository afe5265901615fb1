// A counted value released when the scope ends, however it ends (a thrown
// script exception included).
#pragma once

#include "runner/core/value/value.h"

struct HeldValue {
    RValue value;

    HeldValue() { RValue_InitUndefined(&value); }
    explicit HeldValue(const RValue* source) { RValue_CopyConstruct(&value, source); }
    ~HeldValue() { RValue_Release(&value); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

    RValue* get() { return &value; }
};
