// The object runtime's internal built-ins: the "@@" rows and a few test and
// exception rows. Compiled code calls @@NewQWLObject@@ (`new`),
// @@NewQWLArray@@ (array literals), @@This@@, @@Global@@ and @@Other@@ through
// its link rows; the others serve the bytecode machine.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;

// Registers the 27 rows in their fixed order.
void JS_RegisterInternalBuiltins();

// The first instance the target number names (-1 self, -2 other, -3 all, an
// object index or an instance id), the global object for -5; null when none.
OVObjectBase* Target_FirstInstance(CInstance* self, CInstance* other, int32_t target);
