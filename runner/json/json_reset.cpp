/*
 * Resets the conversion settings and last error text through JSON_ResetState.
 */
#include "runner/json/json_reset.h"

#include "runner/json/json_convert.h"

void Json_Reset() { JSON_ResetState(); }
