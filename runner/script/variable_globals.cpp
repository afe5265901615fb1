/*
 * Reads and writes script globals as cells of g_pGlobalObject, and carries them, with an array of
 * declared flags, through a saved game. Reads and writes create a missing cell, while saving only
 * looks cells up. Save, load and skip share one layout, so a change to the order or width of what
 * one of them handles must be made in all three. The declared flags live in s_declared and
 * s_declaredCount, which change together; a count of 0 goes with a null array.
 */
#include "runner/script/variable_globals.h"

#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/value_stream.h"
#include "runner/core/variable_names.h"
#include "runner/script/builtin_table.h"
#include "runner/script/variable_cells.h"

namespace {

constexpr int32_t kDeclaredFlagCount = 10000;
constexpr uint32_t kNewGlobalAttributes = 7;  // enumerable, configurable, writable

uint8_t* s_declared = nullptr;
int32_t s_declaredCount = 0;

// The built-in function a global's name names, or -1.
int32_t BuiltinNamedBy(int32_t id)
{
    // A failed lookup and an index outside the built-in table both give -1, so a result of 0 or
    // more can be used as it is.
    int32_t index = -1;
    const char* name = Variable_NameById(g_pGlobalObject, id);
    if (!Builtin_Find(name, &index) || index < 0 || index >= Builtin_Count()) return -1;
    return index;
}

}  // namespace

bool Variable_GetGlobal(int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    OVObjectBase* global = g_pGlobalObject;
    if (global == nullptr || global->m_slotCount == 0) return false;
    RValue* cell = VariableCell_GetOrCreate(global, id);
    // Done before the read so that Value_GetIndexed finds an array to index.
    if (forWrite && RValue_Kind(cell) != VALUE_ARRAY) VariableCell_MakeEmptyArray(cell, global);

    bool result = false;
    {
        ReadContainerScope container(global);
        result = Value_GetIndexed(out, cell, global, index, forWrite, grow);
    }
    // The built-in is tried only after the cell gave nothing, so a script that stores its own
    // value in a global of that name hides the function. The result turns true here even when the
    // indexed read said false.
    if (RValue_Kind(out) == VALUE_UNSET) {
        const int32_t builtin = BuiltinNamedBy(id);
        if (builtin >= 0) {
            Method_NewUnbound(out, builtin, nullptr, nullptr);
            return true;
        }
    }
    return result;
}

void Variable_SetGlobal(int32_t id, int32_t index, RValue* value)
{
    OVObjectBase* global = g_pGlobalObject;
    if (global == nullptr) return;
    GCContextScope context(global);
    RValue* cell = VariableCell_GetOrCreate(global, id);
    // Both are taken before the store: afterwards the cell no longer shows whether it was new, and
    // the saved attributes must survive whatever the store does to the flags.
    const bool isNew = RValue_Kind(cell) == VALUE_UNSET;
    const uint32_t attributes = cell->flags;
    Value_SetIndexed(cell, value, global, index);
    cell->flags = isNew ? kNewGlobalAttributes : attributes;
}

void Variable_Global_Init()
{
    s_declared = static_cast<uint8_t*>(MM_ReAlloc(s_declared, kDeclaredFlagCount));
    std::memset(s_declared, 0, kDeclaredFlagCount);
    s_declaredCount = kDeclaredFlagCount;
}

bool Variable_IsGlobalDeclared(int32_t id)
{
    // Ids become positions counted from the first named id: 100003 asks for flag 3. With no array
    // the count is 0, so s_declared is not read.
    const int32_t position = id - VARIABLE_ID_NAMED_BASE;
    return position >= 0 && position < s_declaredCount && s_declared[position] != 0;
}

void Variable_FreeDeclaredFlags()
{
    MM_Free(s_declared);
    s_declared = nullptr;
    s_declaredCount = 0;
}

bool Variable_SaveGlobals(ValueStream* buffer)
{
    const int32_t count = Variable_GlobalNameCount();
    buffer->WriteS32(count);
    RValue unset;
    RValue_InitUnset(&unset);
    for (int32_t i = 0; i < count; ++i) {
        // A global without a cell is written as unset rather than left out, because values are
        // stored by position alone and a gap would shift all later ones.
        const RValue* cell = g_pGlobalObject != nullptr
                                 ? OVObjectBase_FindOwnVar(g_pGlobalObject, VARIABLE_ID_NAMED_BASE + i)
                                 : nullptr;
        RValue_WriteToBuffer(cell != nullptr ? cell : &unset, buffer);
    }
    buffer->WriteS32(s_declaredCount);
    for (int32_t i = 0; i < s_declaredCount; ++i) buffer->WriteS32(s_declared[i] != 0 ? 1 : 0);
    return true;
}

bool Variable_SkipGlobals(ValueStream* buffer)
{
    const int32_t count = buffer->ReadS32();
    if (count != Variable_GlobalNameCount()) {
        Error_Show("Save game format has changed");
        return false;
    }
    // Nothing in the layout records a value's size, so each one has to be decoded to find where
    // the next starts; releasing it drops what the decoding produced.
    for (int32_t i = 0; i < count; ++i) {
        RValue value;
        RValue_InitUnset(&value);
        RValue_ReadFromBuffer(&value, buffer);
        RValue_Release(&value);
    }
    const int32_t flags = buffer->ReadS32();
    // Each flag takes 4 bytes, so 40 bytes left admit at most 10 flags. Dividing the rest avoids
    // the overflow that multiplying the count could cause.
    if (flags < 0 || static_cast<size_t>(flags) > buffer->BytesLeft() / 4) {
        Error_Show("Save game format has changed");
        return false;
    }
    for (int32_t i = 0; i < flags; ++i) buffer->ReadS32();
    return true;
}

bool Variable_LoadGlobals(ValueStream* buffer)
{
    const int32_t count = buffer->ReadS32();
    if (count != Variable_GlobalNameCount() || g_pGlobalObject == nullptr) {
        Error_Show("Save game format has changed");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        RValue* cell = VariableCell_GetOrCreate(g_pGlobalObject, VARIABLE_ID_NAMED_BASE + i);
        // The attributes belong to the running game's cell, not to the save, so they are kept
        // aside and put back. The old value is released first because the read overwrites the
        // cell.
        const uint32_t attributes = cell->flags;
        RValue_Release(cell);
        RValue_ReadFromBuffer(cell, buffer);
        cell->flags = attributes;
    }
    const int32_t flags = buffer->ReadS32();
    if (flags < 0 || static_cast<size_t>(flags) > buffer->BytesLeft() / 4) {
        Error_Show("Save game format has changed");
        return false;
    }
    // A save without flags leaves no array at all, which avoids a resize to 0 bytes.
    if (flags == 0) {
        Variable_FreeDeclaredFlags();
        return true;
    }
    s_declared = static_cast<uint8_t*>(MM_ReAlloc(s_declared, static_cast<size_t>(flags)));
    s_declaredCount = flags;
    // Read as a boolean argument is: only a positive number is true.
    for (int32_t i = 0; i < flags; ++i) s_declared[i] = buffer->ReadS32() > 0 ? 1 : 0;
    return true;
}
