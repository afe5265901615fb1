// Stand-in for the object runtime's number conversion until it exists: an
// object converts to a number as a plain struct does (NaN).
#include <cmath>

#include "runner/core/js_conversions.h"
#include "runner/core/value.h"

void JS_ToNumber(RValue* result, const RValue* /*value*/) { RValue_InitReal(result, std::nan("")); }
