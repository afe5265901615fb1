// ds_set_precision and ds_exists.
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void F_DsSetPrecision(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { DS_SetPrecision(Arg_GetReal(args, 0)); }

void F_DsExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The id goes in as the whole value, not converted to a number, while the second argument is
    // read as an int32.
    RValue_InitBool(&result, DS_IdExists(&args[0], Arg_GetInt32(args, 1)));
}
