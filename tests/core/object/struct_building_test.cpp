// New structs and method values, members set by name, and the statics cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/code.h"
#include "runner/script/script_methods.h"

namespace struct_building_test {

// The local value is not released, so the caller receives the bare struct and frees it with
// OVObjectBase_Free.
OVObjectBase* NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    return value.obj;
}

TEST(StructBuilding, MembersByNameAreStoredOnlyOnExtensibleObjects)
{
    OVObjectBase* referenced = NewStruct();
    int32_t pointee = 0;
    qwl::Value text("shared");
    // One row for each typed setter: set stores a value under the given name and check looks at
    // the stored cell. Every setter is passed attributes 6, so that one common check can confirm
    // them.
    struct Case {
        const char* member;
        std::function<void(OVObjectBase*, const char*)> set;
        std::function<void(const RValue*)> check;
    } cases[] = {
        {"sb_string", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberString(o, m, "text", 6); },
         [](const RValue* v) { EXPECT_STREQ(RValue_GetStringOrEmpty(v), "text"); }},
        {"sb_null_text", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberString(o, m, nullptr, 6); },
         [](const RValue* v) {
             // A null text still gives a string record. Only the text inside it is null, so code
             // that reads the record need not expect a null pointer there.
             ASSERT_NE(v->str, nullptr);
             EXPECT_EQ(v->str->Text(), nullptr);
         }},
        {"sb_value",
         [&](OVObjectBase* o, const char* m) {
             // The source value has attributes 1 while the call asks for 6. The common check for 6
             // below shows that the argument wins.
             text->flags = 0x1;
             OVObjectBase_SetMemberValue(o, m, text.get(), 6);
         },
         [&](const RValue* v) {
             EXPECT_EQ(v->str, text->str);
             // The member shares the record with text, which makes two holders. The setter was
             // first tried on the sealed object, so a refused set must not have kept a reference,
             // or this would be 3.
             EXPECT_EQ(text->str->m_refCount, 2);
         }},
        {"sb_int", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberInt(o, m, -3, 6); },
         [](const RValue* v) {
             // There is no separate int32 kind in the result: the integer is converted and stored
             // as a real.
             EXPECT_EQ(RValue_Kind(v), VALUE_REAL);
             EXPECT_EQ(v->real, -3);
         }},
        {"sb_real", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberReal(o, m, 2.5, 6); },
         [](const RValue* v) { EXPECT_EQ(v->real, 2.5); }},
        {"sb_int64", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberInt64(o, m, INT64_C(1) << 40, 6); },
         [](const RValue* v) {
             EXPECT_EQ(RValue_Kind(v), VALUE_INT64);
             // This value needs more than 32 bits, so a setter that narrowed it on the way would
             // lose it.
             EXPECT_EQ(v->v64, INT64_C(1) << 40);
         }},
        {"sb_bool", [](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberBool(o, m, true, 6); },
         [](const RValue* v) {
             EXPECT_EQ(RValue_Kind(v), VALUE_BOOL);
             // A bool keeps its truth value as a real in the payload, 1.0 for true.
             EXPECT_EQ(v->real, 1.0);
         }},
        {"sb_object", [&](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberObject(o, m, referenced, 6); },
         [&](const RValue* v) { EXPECT_EQ(v->obj, referenced); }},
        {"sb_pointer", [&](OVObjectBase* o, const char* m) { OVObjectBase_SetMemberPointer(o, m, &pointee, 6); },
         [&](const RValue* v) {
             EXPECT_EQ(RValue_Kind(v), VALUE_PTR);
             EXPECT_EQ(v->ptr, &pointee);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        OVObjectBase* sealed = NewStruct();
        sealed->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
        // A refused set is silent: it neither throws nor returns anything, so the missing member
        // is the only sign of it.
        c.set(sealed, c.member);
        EXPECT_EQ(OVObjectBase_FindMember(sealed, c.member), nullptr);

        OVObjectBase* open = NewStruct();
        c.set(open, c.member);
        const RValue* stored = OVObjectBase_FindMember(open, c.member);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->flags, 6u);
        c.check(stored);
        OVObjectBase_Free(open, false);
        OVObjectBase_Free(sealed, false);
    }
    // The object was stored as a member in the sb_object row and outlived the struct that held it,
    // so it is freed here.
    OVObjectBase_Free(referenced, false);
}

TEST(StructBuilding, AMemberSetFromItsOwnTextKeepsTheText)
{
    OVObjectBase* object = NewStruct();
    OVObjectBase_SetMemberString(object, "sb_self", "same text", 0);
    const RValue* member = OVObjectBase_FindMember(object, "sb_self");
    // The source text belongs to the very record that this call replaces. The setter has to copy
    // the text before it releases the old record, or it would read freed memory.
    OVObjectBase_SetMemberString(object, "sb_self", member->str->Text(), 0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(object, "sb_self")), "same text");
    // Here source and destination are the same cell, so releasing the destination first would
    // destroy the value to be copied.
    OVObjectBase_SetMemberValue(object, "sb_self", OVObjectBase_FindMember(object, "sb_self"), 0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(object, "sb_self")), "same text");
    OVObjectBase_Free(object, false);
}

// Never meant to run: only its address is used, as a value that would show up if a pooled struct
// kept its hook.
void SomeGetHook(OVObjectBase*, RValue*, const char*) {}

TEST(StructBuilding, ANewStructCarriesNothingFromAPooledLife)
{
    OVObjectBase* old = NewStruct();
    old->m_getHook = SomeGetHook;
    OVObjectBase_Free(old, false);
    // The first round can take the struct that was freed with the hook set, and the second the one
    // freed by the first round.
    for (int i = 0; i < 2; ++i) {
        RValue value;
        RValue_SetNewStruct(&value);
        EXPECT_EQ(value.kind, VALUE_OBJECT);
        EXPECT_EQ(value.obj->m_objectKind, OBJECT_KIND_STRUCT);
        EXPECT_EQ(value.obj->m_pPrototype, nullptr);
        EXPECT_EQ(value.obj->m_pClassName, nullptr);
        EXPECT_EQ(value.obj->m_getHook, nullptr);
        EXPECT_EQ(value.obj->m_pSlots, nullptr);
        OVObjectBase_Free(value.obj, false);
    }
}

// Returns the self it was called with, which lets the test see which object the call chose.
RValue* ReturnSelfMember(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitObject(result, reinterpret_cast<OVObjectBase*>(self));
    result->flags = 0;
    return result;
}

TEST(StructBuilding, AMethodValueRunsItsRoutineWithTheBoundSelf)
{
    OVObjectBase* bound = NewStruct();
    OVObjectBase* caller = NewStruct();
    qwl::Value method;
    RValue_SetNewMethod(method.get(), ReturnSelfMember, bound);
    ASSERT_EQ(RValue_Kind(method.get()), VALUE_OBJECT);
    ASSERT_TRUE(Object_IsMethod(method->obj));
    auto* scriptRef = static_cast<CScriptRef*>(method->obj);
    EXPECT_EQ(scriptRef->m_pCompiledRoutine, ReturnSelfMember);
    EXPECT_EQ(scriptRef->m_boundSelf.obj, bound);
    // No script has this routine: no statics, no constructor.
    EXPECT_EQ(scriptRef->m_pStatics, nullptr);
    EXPECT_EQ(scriptRef->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);

    qwl::Value result;
    EXPECT_EQ(Method_CallValue(caller, result.get(), method.get(), 0, nullptr), 0);
    // The call was made with caller as self, but the self bound to the method takes precedence.
    EXPECT_EQ(result->obj, bound);

    RValue unbound;
    RValue_InitMethod(&unbound, ReturnSelfMember, nullptr);
    // Without a bound self the field stays unset, and the call below then falls back to the
    // caller.
    EXPECT_EQ(RValue_Kind(&static_cast<CScriptRef*>(unbound.obj)->m_boundSelf), VALUE_UNSET);
    qwl::Value unboundResult;
    Method_CallValue(caller, unboundResult.get(), &unbound, 0, nullptr);
    EXPECT_EQ(unboundResult->obj, caller);
    OVObjectBase_Free(bound, false);
    OVObjectBase_Free(caller, false);
}

TEST(ScriptStatics, AnswersAreCachedNullsIncluded)
{
    // The flag is global, so its value is saved here and put back at the end for the other tests.
    const bool hadCodeChunk = g_GameDataHasCodeChunk;
    g_GameDataHasCodeChunk = true;
    int bytecode = 0;
    // Registers a code unit under an index, with or without bytecode. The bytecode is just the
    // address of a local, so the units have to be freed before this function returns.
    auto addUnit = [&](int32_t codeIndex, bool withBytecode) {
        CCode* unit = Code_GetEntry(Code_AddEntry(codeIndex, 0));
        if (withBytecode) unit->m_pBytecode = &bytecode;
        return unit;
    };

    // Script ids with a code unit here are 100000 plus the code index, so 99999 lies just below
    // that range and has no statics.
    EXPECT_EQ(Script_GetStatics(99999), nullptr);

    // Asked before its unit exists: null, and null it stays.
    EXPECT_EQ(Script_GetStatics(100000 + 7001), nullptr);
    addUnit(7001, true);
    // The unit now exists and has bytecode, but the null answer was cached by the earlier
    // question. Code units must therefore be registered before anyone asks for their statics.
    EXPECT_EQ(Script_GetStatics(100000 + 7001), nullptr);

    CCode* unit = addUnit(7002, true);
    OVObjectBase* statics = Script_GetStatics(100000 + 7002);
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(statics, Code_GetStatics(unit));
    // Asking again must give the same object, since a second one would split the script's static
    // variables.
    EXPECT_EQ(Script_GetStatics(100000 + 7002), statics);

    addUnit(7003, false);  // compiled code keeps no statics there
    EXPECT_EQ(Script_GetStatics(100000 + 7003), nullptr);

    Code_FreeAll();
    g_GameDataHasCodeChunk = hadCodeChunk;
}

}  // namespace struct_building_test
