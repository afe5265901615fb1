// handle_parse: a reference value back from its text, kept only when it
// names something that exists.
#include "runner/core/value/value.h"
#include "runner/lang/type_builtins.h"
#include "runner/maths/math_functions.h"
#include "runner/script/argument_getters.h"

void F_HandleParse(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    uint32_t typeCode = 0;
    int32_t index = 0;
    if (!HandleParse_Split(Arg_GetString(args, 0), &typeCode, &index)) return;
    if (!Ref_IsValid(typeCode, index)) return;
    RValue_InitRefTyped(&result, typeCode, index);
    result.flags = 0;
}
