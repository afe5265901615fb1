// json_stringify, json_parse, json_encode and json_decode.
#pragma once

#include "runner/core/routines.h"

using JsonBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

JsonBuiltin F_JsonStringify;  // json_stringify
JsonBuiltin F_JsonParse;      // json_parse
JsonBuiltin F_JsonEncode;     // json_encode
JsonBuiltin F_JsonDecode;     // json_decode
