// The text form of a value, as the overlay's windows show it.
#pragma once

#include <string>

struct RValue;

std::string Overlay_ValueText(const RValue* value);
