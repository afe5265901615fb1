/*
 * Reads a variable on an object, choosing between a built-in getter, the object's own cell and an
 * inherited one. Variable_GetOnObject tries them in that order and, when a write needs a cell that
 * none has, makes one on the object itself. FindInherited walks the chain and also reports which
 * object holds the cell, which then becomes the read container.
 */
#include "runner/script/variable_object.h"

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"

OVObjectBase* g_pRunningCodeStatics = nullptr;

namespace {

void SetUnset(RValue* out)
{
    RValue_Release(out);
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
}

// The cell along the prototype chain; past an object without a prototype the
// chain goes on into the running bytecode unit's statics, once.
RValue* FindInherited(const OVObjectBase* object, int32_t id, OVObjectBase** holder)
{
    bool statics = false;
    const OVObjectBase* at = object;
    for (;;) {
        OVObjectBase* next = at->m_pPrototype;
        // The flag and the test against at prevent a loop: without them the end of the statics'
        // own chain would lead back to the statics for ever.
        if (next == nullptr && !statics && g_pRunningCodeStatics != nullptr && g_pRunningCodeStatics != at) {
            next = g_pRunningCodeStatics;
            statics = true;
        }
        if (next == nullptr) return nullptr;
        if (RValue* cell = VariableCell_Find(next, id)) {
            *holder = next;
            return cell;
        }
        at = next;
    }
}

}  // namespace

bool Variable_GetOnObject(OVObjectBase* object, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    if (object->m_objectKind == OBJECT_KIND_INSTANCE && BuiltinVar_IsPerInstance(id)) {
        // A per-instance built-in ends here: a row without a getter gives false and leaves out as
        // it was.
        const BuiltinVariable* row = BuiltinVar_Row(id);
        // An instance's object base sits at its start, as compiled code relies on too.
        return row->getter != nullptr && row->getter(reinterpret_cast<CInstance*>(object), index, out);
    }

    ReadContainerScope container(object);
    RValue* cell = VariableCell_Find(object, id);
    if (cell == nullptr) {
        OVObjectBase* holder = nullptr;
        cell = FindInherited(object, id, &holder);
        if (cell != nullptr) g_pVariableReadContainer = holder;
    }
    if (cell == nullptr) {
        if (!forWrite) {
            SetUnset(out);
            return false;
        }
        cell = VariableCell_GetOrCreate(object, id);
        VariableCell_MakeEmptyArray(cell, object);
    }
    // The object passed on is the one asked, even when the cell is a prototype's.
    return Value_GetIndexed(out, cell, object, index, forWrite, grow);
}
