/*
 * Expands one list of rows several times, redefining the three LINK_ macros each time: first to
 * define the row objects, then to gather their addresses into two null-terminated tables, and once
 * to count the own names. The accessors hand out these static tables themselves, so a write
 * through them changes the same rows that other code reaches by name.
 */
#include "game/names/link_rows.h"

namespace game {

// Variable rows start unbound (-1), built-in rows at index 0, until the runner
// binds them.
#define LINK_OWN_NAME(row, text) OVCVarRow row{text, -1};
#define LINK_OTHER_NAME(row, text) OVCVarRow row{text, -1};
#define LINK_BUILTIN(row, text) OVCVarRow row{text, 0};
#include "game/names/link_rows.inc"
#undef LINK_OWN_NAME
#undef LINK_OTHER_NAME
#undef LINK_BUILTIN

namespace {

// Own names first, as many as globalVarCount says; null-terminated.
OVCVarRow* s_varNames[] = {
#define LINK_OWN_NAME(row, text) &row,
#define LINK_OTHER_NAME(row, text) &row,
#define LINK_BUILTIN(row, text)
#include "game/names/link_rows.inc"
#undef LINK_OWN_NAME
#undef LINK_OTHER_NAME
#undef LINK_BUILTIN
    nullptr,
};

// Each own name adds +1 and the other kinds expand to nothing, so three own names give 0 +1 +1 +1
// = 3 at compile time. The count marks a prefix of s_varNames only while link_rows.inc lists own
// names first.
constexpr int32_t kOwnNameCount = 0
#define LINK_OWN_NAME(row, text) +1
#define LINK_OTHER_NAME(row, text)
#define LINK_BUILTIN(row, text)
#include "game/names/link_rows.inc"
#undef LINK_OWN_NAME
#undef LINK_OTHER_NAME
#undef LINK_BUILTIN
    ;

// The closing nullptr also keeps this array non-empty when the list holds no built-ins.
OVCVarRow* s_builtinRefs[] = {
#define LINK_OWN_NAME(row, text)
#define LINK_OTHER_NAME(row, text)
#define LINK_BUILTIN(row, text) &row,
#include "game/names/link_rows.inc"
#undef LINK_OWN_NAME
#undef LINK_OTHER_NAME
#undef LINK_BUILTIN
    nullptr,
};

}  // namespace

OVCVarRow** LinkRows_VariableNames() { return s_varNames; }
OVCVarRow** LinkRows_BuiltinReferences() { return s_builtinRefs; }
int32_t LinkRows_OwnNameCount() { return kOwnNameCount; }

}  // namespace game
