// Stand-in until struct members can be read and methods called: no struct has
// a callable "toString" member, so a struct's text is empty.
#include "runner/core/value_text_hooks.h"

bool Struct_ToStringForText(OVObjectBase* /*object*/, RValue* /*out*/) { return false; }
