// Stand-ins for the object model's entry points that values and conversions
// call, until collected objects exist: no object is a method, and an object
// converts to a number as a plain struct does (NaN).
#include <cmath>

#include "runner/core/js_conversions.h"
#include "runner/core/value.h"

bool Object_IsMethod(const OVObjectBase* /*object*/) { return false; }

void JS_ToNumber(RValue* result, const RValue* /*value*/) { RValue_InitReal(result, std::nan("")); }
