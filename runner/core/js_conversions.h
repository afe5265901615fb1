// Conversions of the scripting language's object runtime.
#pragma once

struct RValue;

// Converts a value (an object among them) to a primitive number; the result is raw storage.
void JS_ToNumber(RValue* result, const RValue* value);
