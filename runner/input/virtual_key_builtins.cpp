// The virtual-key built-ins: add, delete, show and hide by handle.
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/input/virtual_keys.h"
#include "runner/script/argument_getters.h"

namespace {

// The slot of a handle argument, or -1 after reporting a bad one.
int32_t SlotOfHandle(RValue* args)
{
    const int32_t slot = Arg_GetInt32(args, 0) - 1;
    if (slot < 0 || slot >= VirtualKey_Count()) {
        Error_Show("Illegal virtual key handle");
        return -1;
    }
    return slot;
}

void SetVisible(RValue* args, bool visible)
{
    const int32_t slot = SlotOfHandle(args);
    if (slot < 0) return;
    VirtualKey_SetVisible(slot, visible);
}

}  // namespace

void F_VirtualKeyAdd(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t handle = VirtualKey_Add(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                          Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
    RValue_InitReal(&result, handle);
}

void F_VirtualKeyDelete(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t slot = SlotOfHandle(args);
    if (slot >= 0) VirtualKey_Clear(slot);
}

void F_VirtualKeyShow(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    SetVisible(args, true);
}

void F_VirtualKeyHide(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    SetVisible(args, false);
}
