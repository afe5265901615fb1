// The rows of the link record that compiled code reads: one per variable name
// and one per built-in the game calls. The runner writes their ids at load.
// The rows themselves are listed once, in link_rows.inc.
#pragma once

#include <cstdint>

#include "runner/script/link_record.h"

namespace game {

// The variable-name list (null-terminated), led by the game's own names.
OVCVarRow** LinkRows_VariableNames();
int32_t LinkRows_OwnNameCount();
// The built-in reference list (null-terminated).
OVCVarRow** LinkRows_BuiltinReferences();

// Every row of link_rows.inc, by the name given there (row_<name>, ref_<name>).
#define LINK_OWN_NAME(row, text) extern OVCVarRow row;
#define LINK_OTHER_NAME(row, text) extern OVCVarRow row;
#define LINK_BUILTIN(row, text) extern OVCVarRow row;
#include "game/names/link_rows.inc"
#undef LINK_OWN_NAME
#undef LINK_OTHER_NAME
#undef LINK_BUILTIN

}  // namespace game
