// The object built-ins. The object argument is an object reference or a
// number; the getters answer -1 or 0 and the setters do nothing for an
// index in range whose slot holds no object.
#include "runner/instance/object/object_builtins.h"

#include "runner/core/value/value.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// The object named by the argument, after the range check; null for a hole.
CObjectDef* CheckedObject(const RValue* args, int32_t index)
{
    // The range check and the lookup are separate steps: an index can pass the first and still
    // name an empty slot, so callers must test for null.
    return Object_Get(Arg_GetRefInRange(args, index, REFTYPE_OBJECT, g_ObjectCount));
}

// Answers 1 when the given bit is set in the definition's flags, and 0 when it is clear or the
// slot is empty; the two cases of 0 cannot be told apart.
void SetFlagAnswer(RValue& result, const RValue* args, uint32_t flag)
{
    const CObjectDef* object = CheckedObject(args, 0);
    RValue_InitReal(&result, object != nullptr && (object->m_flags & flag) != 0 ? 1.0 : 0.0);
}

// Changes one bit of m_flags and leaves the others as they are, which matters because the
// collision tree marks share the same word.
void SetFlag(const RValue* args, uint32_t flag)
{
    CObjectDef* object = CheckedObject(args, 0);
    // Read before the null test, so the second argument is converted even when the slot turns out
    // to be empty.
    const bool on = Arg_GetBool(args, 1);
    if (object == nullptr) return;
    if (on)
        object->m_flags |= flag;
    else
        object->m_flags &= ~flag;
}

}  // namespace

void F_ObjectExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_OBJECT, g_ObjectCount, nullptr, true, true);
    // A bool, where the other yes-or-no getters here answer a real 1 or 0.
    RValue_InitBool(&result, Object_Exists(index));
}

void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Object_GetName(Arg_GetRefInRange(args, 0, REFTYPE_OBJECT, g_ObjectCount, nullptr, true));
    // Object_GetName gives null for an object whose name was empty; game code gets an empty string
    // instead, so it can use the answer as text either way.
    RValue_InitString(&result, name != nullptr ? name : "");
}

void F_ObjectGetSprite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObjectDef* object = CheckedObject(args, 0);
    // -1 is also the default of m_spriteIndex, so an empty slot and an object that was given no
    // sprite answer the same.
    RValue_InitReal(&result, object != nullptr ? object->m_spriteIndex : -1.0);
}

void F_ObjectGetMask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObjectDef* object = CheckedObject(args, 0);
    RValue_InitReal(&result, object != nullptr ? object->m_maskIndex : -1.0);
}

void F_ObjectGetParent(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObjectDef* object = CheckedObject(args, 0);
    // Answers the direct parent only, as an index; F_ObjectIsAncestor follows the rest of the
    // chain.
    RValue_InitReal(&result, object != nullptr ? object->m_parentIndex : -1.0);
}

void F_ObjectGetSolid(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetFlagAnswer(result, args, OBJECT_SOLID);
}

void F_ObjectGetVisible(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetFlagAnswer(result, args, OBJECT_VISIBLE);
}

void F_ObjectGetPersistent(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetFlagAnswer(result, args, OBJECT_PERSISTENT);
}

void F_ObjectGetPhysics(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObjectDef* object = CheckedObject(args, 0);
    RValue_InitReal(&result, object != nullptr && object->m_usesPhysics ? 1.0 : 0.0);
}

// Climbs from the object by parent index until the ancestor turns up. With 7 the child of 4 and 4
// the child of 2, asking about 7 and 2 compares 4, moves to object 4, compares 2 and answers 1.
// Asking about 7 and 7 answers 0, since the start itself is not compared.
void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObjectDef* object = CheckedObject(args, 0);
    const int32_t ancestor = Arg_GetRefInRange(args, 1, REFTYPE_OBJECT, g_ObjectCount);
    bool found = false;
    // Only a suppressed range error lets -1 through; it is no one's ancestor.
    if (ancestor < 0) object = nullptr;
    // Bounded by the object count, so that a cycle of parents ends.
    for (int32_t steps = 0; object != nullptr && steps < g_ObjectCount; ++steps) {
        // Compared by index before the parent is fetched, so a match does not depend on the
        // parent's record.
        if (object->m_parentIndex == ancestor) {
            found = true;
            break;
        }
        // A null record ends the loop with found still false.
        object = Object_Get(object->m_parentIndex);
    }
    RValue_InitReal(&result, found ? 1.0 : 0.0);
}

void F_ObjectSetSprite(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CObjectDef* object = CheckedObject(args, 0);
    const int32_t sprite = Arg_GetInt32(args, 1);
    // Writes the definition alone; the instance lists are not walked. The number is stored as
    // given, without a lookup of the sprite.
    if (object != nullptr) object->m_spriteIndex = sprite;
}

void F_ObjectSetMask(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CObjectDef* object = CheckedObject(args, 0);
    const int32_t mask = Arg_GetInt32(args, 1);
    if (object != nullptr) object->m_maskIndex = mask;
}

void F_ObjectSetSolid(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { SetFlag(args, OBJECT_SOLID); }

void F_ObjectSetVisible(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { SetFlag(args, OBJECT_VISIBLE); }

void F_ObjectSetPersistent(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { SetFlag(args, OBJECT_PERSISTENT); }
