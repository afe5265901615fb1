// Members by name: the default define and delete hooks, lookups along the
// prototype chain, writes and accessors, Arguments objects and "Array" objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runner/core/array/arguments.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/script/script_methods.h"
#include "tests/core/object/object_runtime_test_support.h"

namespace properties_test {

using namespace object_runtime_test;

// The flags are attribute bits: 1 is enumerable, 2 configurable and 4 writable, so 7 allows
// everything and 0 is a frozen member.
RValue Real(double real, uint32_t flags)
{
    RValue value;
    RValue_InitReal(&value, real);
    value.flags = flags;
    return value;
}

// In the tables below an unset value stands for the absence of a member, both in the setup and in
// the expected result.
RValue Unset()
{
    RValue value;
    RValue_InitUnset(&value);
    value.flags = 0;
    return value;
}

// Reads the member as it is stored. An accessor comes back as an accessor and its getter is not
// run, so tests can tell it from a plain value.
RValue Own(OVObjectBase* object, const char* name)
{
    RValue value;
    JS_GetOwnProperty(object, &value, name);
    return value;
}

uint32_t OwnKind(OVObjectBase* object, const char* name)
{
    const RValue value = Own(object, name);
    return RValue_Kind(&value);
}

// Written by RecordSetter. The self pointer is cleared before each write, so a null left there
// means that the setter did not run; the value is only looked at when it did.
OVObjectBase* s_setterSelf = nullptr;
double s_setterValue = 0;

// Takes -1 when called without arguments, so a call that lost its value cannot pass for a correct
// one.
void RecordSetter(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    s_setterSelf = reinterpret_cast<OVObjectBase*>(self);
    s_setterValue = argc > 0 ? args[0].real : -1;
}

void GetFortyTwo(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_AssignReal(&result, 42); }

// Builds an accessor from up to two native routines. A null routine becomes an undefined half,
// which is how the tests get accessors lacking a getter or a setter.
RValue NewAccessor(BuiltinRoutine getter, BuiltinRoutine setter, uint32_t flags)
{
    qwl::Value get = getter != nullptr ? ObjectValue(JS_CreateNativeFunction(getter, 0, false)) : qwl::Value();
    qwl::Value set = setter != nullptr ? ObjectValue(JS_CreateNativeFunction(setter, 1, false)) : qwl::Value();
    RValue accessor;
    Accessor_Create(&accessor, get.get(), set.get());
    accessor.flags = flags;
    return accessor;
}

// --- define ------------------------------------------------------------------------

TEST(PropertyDefine, AttributesDecideWhatARedefinitionMayChange)
{
    const RValue accessor = NewAccessor(GetFortyTwo, nullptr, 7);
    RValue undefinedMember;
    RValue_InitUndefined(&undefinedMember);
    undefinedMember.flags = 7;
    // Each case puts current on a fresh object, defines wanted over it and compares what is left
    // with after. The status is 1 when the definition is accepted, 0 when it is refused, and 2
    // when it is refused with the throw flag set.
    struct Case {
        const char* what;
        RValue current;  // unset: no member
        bool extensible;
        RValue wanted;
        bool throwFlag;
        int32_t status;
        RValue after;  // unset: no member
    } cases[] = {
        {"new member", Unset(), true, Real(1, 7), false, 1, Real(1, 7)},
        {"new member on a sealed object", Unset(), false, Real(1, 7), false, 0, Unset()},
        {"the same, with the throw flag", Unset(), false, Real(1, 7), true, 2, Unset()},
        {"an undefined member on a sealed object counts as none", undefinedMember, false, Real(2, 7), true, 2,
         undefinedMember},
        {"frozen member, same value and attributes", Real(1, 0), false, Real(1, 0), true, 1, Real(1, 0)},
        {"frozen member, another value", Real(1, 0), true, Real(2, 0), true, 2, Real(1, 0)},
        {"frozen member made writable", Real(1, 0), true, Real(1, 4), false, 0, Real(1, 0)},
        {"fixed member made configurable", Real(1, 4), true, Real(1, 6), false, 0, Real(1, 4)},
        {"fixed member made enumerable", Real(1, 4), true, Real(1, 5), false, 0, Real(1, 4)},
        {"fixed but writable member takes a value", Real(1, 4), false, Real(2, 4), false, 1, Real(2, 4)},
        {"fixed member cannot become an accessor", Real(1, 4), true, accessor, false, 0, Real(1, 4)},
        // Only the enumerable and configurable bits the member had survive the change.
        {"configurable member becomes an accessor", Real(1, 2), true, accessor, false, 1,
         [&] {
             // The member had 2 and the accessor asks for 7. Bit 1 is dropped because the member
             // was not enumerable, bit 2 is kept, and bit 4 stays from the accessor, which gives
             // 6.
             RValue changed = accessor;
             changed.flags = 6;
             return changed;
         }()},
        {"an unset value changes nothing", Real(1, 7), true, Unset(), false, 1, Real(1, 7)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        OVObjectBase* object = NewObject();
        if (RValue_Kind(&c.current) != VALUE_UNSET)
            OVObjectBase_SetMemberValue(object, "def_m", &c.current, c.current.flags);
        // The flag is cleared only after the member is in place, because the member setters add
        // nothing to an object that is not extensible.
        if (!c.extensible) object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;

        EXPECT_EQ(Object_DefaultDefineHook(object, "def_m", &c.wanted, c.throwFlag), c.status);
        const RValue after = Own(object, "def_m");
        EXPECT_EQ(RValue_Kind(&after), RValue_Kind(&c.after));
        // With no member expected, the kind check above is the whole test, and there is no payload
        // or attribute to compare.
        if (RValue_Kind(&c.after) == VALUE_UNSET) continue;
        // Comparing the raw 64 bits serves reals and accessors alike: the same number, or the same
        // accessor object and not just an equal one.
        EXPECT_EQ(after.v64, c.after.v64);
        EXPECT_EQ(after.flags, c.after.flags);
    }
}

TEST(PropertyDelete, OnlyConfigurableMembersGo)
{
    OVObjectBase* object = NewObject();
    OVObjectBase_SetMemberReal(object, "del_conf", 1, MEMBER_CONFIGURABLE);
    OVObjectBase_SetMemberReal(object, "del_fixed", 1, MEMBER_WRITABLE);
    // The answer and the effect are checked apart. Deleting a missing name counts as deleted,
    // while a refused delete leaves the member and raises an error only in strict mode. The two
    // del_fixed cases share one member, so the first refusal must leave it there for the second.
    struct Case {
        const char* name;
        bool strict;
        bool deleted;
        bool remains;
        const char* message;
    } cases[] = {
        {"del_missing", false, true, false, "<nothing thrown>"},
        {"del_conf", true, true, false, "<nothing thrown>"},
        {"del_fixed", false, false, true, "<nothing thrown>"},
        {"del_fixed", true, false, true, "Trying to delete a non-configurable variable in a strict mode script."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.strict ? " (strict)" : ""));
        RValue out{};
        EXPECT_EQ(ErrorOf([&] { Object_DefaultDeleteHook(object, &out, c.name, c.strict); }), c.message);
        // This is checked after the throwing case as well, so the hook has to store its answer
        // before it raises the error.
        EXPECT_EQ(out.kind, VALUE_BOOL);
        EXPECT_EQ(out.real != 0, c.deleted);
        EXPECT_EQ(OwnKind(object, c.name) != VALUE_UNSET, c.remains);
    }
}

// --- lookups, writes and accessors -------------------------------------------------

RValue* NoCode(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

TEST(PropertyLookup, OwnAndInheritedMembersAndTheNearestHook)
{
    OVObjectBase* prototype = NewObject();
    OVObjectBase_SetMemberReal(prototype, "look_p", 1, 7);
    OVObjectBase* object = NewObject();
    object->m_pPrototype = prototype;
    OVObjectBase_SetMemberReal(object, "look_o", 2, 7);

    RValue found;
    // The own lookup stops at the object even though its prototype has the name, while
    // JS_GetProperty below goes on to the prototype.
    JS_GetOwnProperty(object, &found, "look_p");
    EXPECT_EQ(RValue_Kind(&found), VALUE_UNSET);
    JS_GetProperty(object, &found, "look_p");
    EXPECT_EQ(found.real, 1.0);
    EXPECT_TRUE(JS_HasProperty(object, "look_o"));
    EXPECT_TRUE(JS_HasProperty(object, "look_p"));
    EXPECT_FALSE(JS_HasProperty(object, "look_none"));

    // A method object has no hooks of its own: the Function prototype's serve it.
    qwl::Value method;
    RValue_SetNewMethod(method.get(), NoCode, nullptr);
    // The hook is searched for along the prototype chain but then works on the object it was asked
    // about, so the read below finds the method's own member.
    EXPECT_EQ(method->obj->m_getHook, nullptr);
    OVObjectBase_SetMemberReal(method->obj, "look_m", 3, 7);
    JS_GetOwnProperty(method->obj, &found, "look_m");
    EXPECT_EQ(found.real, 3.0);
    // Nothing on the chain has a get hook: nothing is found.
    RValue bare;
    RValue_SetNewStruct(&bare);
    OVObjectBase_SetMemberReal(bare.obj, "look_m", 3, 7);
    // The variable still holds 3 from the read above. Finding it unset shows that the call writes
    // its result even when there is no hook to ask.
    JS_GetProperty(bare.obj, &found, "look_m");
    EXPECT_EQ(RValue_Kind(&found), VALUE_UNSET);
}

TEST(PropertyPut, WritesFollowWritabilityExtensibilityAndAccessors)
{
    // The outcome of writing 5 to put_m, given what the object and its prototype already hold. For
    // example, an inherited member with attributes 4 lets the write through, but the new own
    // member gets 7 and not a copy of the inherited 4.
    struct Case {
        const char* what;
        RValue own;        // unset: none
        RValue inherited;  // unset: none
        bool extensible;
        bool canPut;
        double ownAfter;  // NaN: no own plain member afterwards
        uint32_t flagsAfter;
        bool setterRan;
    } cases[] = {
        {"own writable member", Real(1, 7), Unset(), true, true, 5, 7, false},
        {"own member keeps its attributes", Real(1, 4), Unset(), true, true, 5, 4, false},
        {"own read-only member", Real(1, 2), Unset(), true, false, 1, 2, false},
        {"inherited read-only member", Unset(), Real(1, 2), true, false, NAN, 0, false},
        {"inherited writable member", Unset(), Real(1, 4), true, true, 5, 7, false},
        {"nothing, on a sealed object", Unset(), Unset(), false, false, NAN, 0, false},
        {"own accessor without setter", NewAccessor(GetFortyTwo, nullptr, 7), Unset(), true, false, NAN, 0, false},
        {"inherited accessor with setter", Unset(), NewAccessor(nullptr, RecordSetter, 7), true, true, NAN, 0, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own prototype and object, so a member or a cleared extensible flag
        // cannot leak into the next case.
        OVObjectBase* prototype = NewObject();
        if (RValue_Kind(&c.inherited) != VALUE_UNSET)
            OVObjectBase_SetMemberValue(prototype, "put_m", &c.inherited, c.inherited.flags);
        OVObjectBase* object = NewObject();
        object->m_pPrototype = prototype;
        if (RValue_Kind(&c.own) != VALUE_UNSET) OVObjectBase_SetMemberValue(object, "put_m", &c.own, c.own.flags);
        if (!c.extensible) object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;

        EXPECT_EQ(JS_CanPut(object, "put_m"), c.canPut);
        s_setterSelf = nullptr;
        // The value carries attributes 0 on purpose. The results of 7 and 4 in the table can
        // therefore not have come from the written value.
        RValue five = Real(5, 0);
        JS_Put(object, &five, "put_m", false);
        const RValue after = Own(object, "put_m");
        // NaN marks the cases without a plain own member. It is tested with isnan because NaN
        // compares unequal even to itself.
        if (std::isnan(c.ownAfter)) {
            // Either there is no own member at all, or the own accessor is still in place because
            // a write does not replace it with a plain value.
            EXPECT_TRUE(RValue_Kind(&after) == VALUE_UNSET || RValue_Kind(&after) == VALUE_ACCESSOR);
        } else {
            EXPECT_EQ(after.real, c.ownAfter);
            EXPECT_EQ(after.flags, c.flagsAfter);
        }
        // The setter must receive the object that was written to, even when the accessor sits on
        // the prototype.
        EXPECT_EQ(s_setterSelf == object, c.setterRan);
        if (c.setterRan) {
            EXPECT_EQ(s_setterValue, 5.0);
        }
        // The prototype's member never changes by a write to the object.
        if (RValue_Kind(&c.inherited) != VALUE_UNSET) {
            EXPECT_EQ(Own(prototype, "put_m").v64, c.inherited.v64);
        }
    }

    OVObjectBase* sealed = NewObject();
    sealed->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    RValue one = Real(1, 0);
    // The same refusal as in the table, but with the last argument true it becomes an error.
    EXPECT_EQ(ErrorOf([&] { JS_Put(sealed, &one, "put_m", true); }), "NoMessage");
}

// JS_GetPropertyValue resolves accessors, unlike the raw reads used elsewhere: it runs the getter,
// and gives undefined where there is none.
TEST(PropertyPut, ValuesReadThroughAccessors)
{
    OVObjectBase* object = NewObject();
    const RValue withGetter = NewAccessor(GetFortyTwo, nullptr, 7);
    const RValue withoutGetter = NewAccessor(nullptr, RecordSetter, 7);
    OVObjectBase_SetMemberValue(object, "acc_get", &withGetter, 7);
    OVObjectBase_SetMemberValue(object, "acc_none", &withoutGetter, 7);
    OVObjectBase_SetMemberString(object, "acc_text", "held", 7);

    qwl::Value read;
    JS_GetPropertyValue(object, read.get(), "acc_get");
    EXPECT_EQ(read->real, 42.0);
    JS_GetPropertyValue(object, read.get(), "acc_none");
    EXPECT_EQ(RValue_Kind(read.get()), VALUE_UNDEFINED);
    // A plain member comes as a value of its own: the string gains a holder.
    JS_GetPropertyValue(object, read.get(), "acc_text");
    EXPECT_STREQ(RValue_GetStringOrEmpty(read.get()), "held");
    // One reference belongs to the member and one to the value just read, so either can go without
    // taking the text from the other.
    EXPECT_EQ(read->str->m_refCount, 2);
}

// A false answer does not prove that two values differ: equal bools and two NaNs both give false.
// Numbers of different kinds are not converted, so a real 2 and an int32 2 are different as well.
TEST(PropertySameValue, KindsMustMatch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    OVObjectBase* object = NewObject();
    struct Case {
        const char* what;
        qwl::Value x;
        qwl::Value y;
        bool same;
    } cases[] = {
        {"equal reals", qwl::Value(2.0), qwl::Value(2.0), true},
        {"real and int32", qwl::Value(2.0), Int32(2), false},
        {"NaN", qwl::Value(nan), qwl::Value(nan), false},
        {"equal texts", qwl::Value("ab"), qwl::Value("ab"), true},
        {"different texts", qwl::Value("ab"), qwl::Value("abc"), false},
        {"a record with no text and the empty text", NoText(), qwl::Value(""), true},
        {"undefined", qwl::Value(), qwl::Value(), true},
        {"one object", ObjectValue(object), ObjectValue(object), true},
        {"two objects", ObjectValue(object), ObjectValue(NewObject()), false},
        {"bools are never the same", qwl::Value(true), qwl::Value(true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JS_SameValue(c.x.get(), c.y.get()), c.same);
    }
}

// --- Arguments and "Array" objects ---------------------------------------------------

void Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// An element of the store, by position.
const RValue& Element(OVObjectBase* object, int32_t i) { return ElementStore_Of(object)->m_pSlots[i]; }

TEST(ArgumentsObject, PaddedToTheDeclaredLengthWithLengthAndCallee)
{
    // The method declares three parameters and is called with two, so the declared length and the
    // passed count can be told apart below.
    CScriptRef* method = JS_CreateNativeFunction(Nothing, 3, false);
    RValue passed[2];
    RValue_InitReal(&passed[0], 1);
    RValue_InitString(&passed[1], "two");
    qwl::Value arguments;
    Arguments_Create(arguments.get(), method, 2, passed, false);
    OVObjectBase* object = arguments->obj;

    EXPECT_STREQ(object->m_pClassName, "Arguments");
    // The length is the number of arguments passed, 2, while the store has 3 slots. Its attributes
    // of 6 make it writable and configurable but not enumerable.
    EXPECT_EQ(Own(object, "length").real, 2.0);
    EXPECT_EQ(Own(object, "length").flags, 6u);
    EXPECT_EQ(Own(object, "callee").obj, method);
    EXPECT_EQ(ElementStore_Of(object)->m_slotCount, 3);
    // Read through the Arguments get hook: indexes below the store's count are elements.
    EXPECT_EQ(Own(object, "0").real, 1.0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&Element(object, 1)), "two");
    EXPECT_EQ(Element(object, 1).flags, 7u);
    // Index 2 is padding, so it exists and is undefined. Index 3 lies past the store, so there is
    // no member at all.
    EXPECT_EQ(OwnKind(object, "2"), VALUE_UNDEFINED);
    EXPECT_EQ(OwnKind(object, "3"), VALUE_UNSET);

    qwl::Value strict;
    Arguments_Create(strict.get(), method, 2, passed, true);
    // A strict arguments object has no callee member, not even an undefined one.
    EXPECT_EQ(OwnKind(strict->obj, "callee"), VALUE_UNSET);
    // The array holds bare values that do not release themselves, so the string's reference is
    // dropped by hand.
    RValue_Release(&passed[1]);
}

TEST(ArgumentsObject, WritingPastTheStoreGrowsIt)
{
    qwl::Value arguments;
    RValue one = Real(1, 0);
    Arguments_Create(arguments.get(), JS_CreateNativeFunction(Nothing, 0, false), 1, &one, false);
    OVObjectBase* object = arguments->obj;

    RValue written = Real(7, 7);
    // Defining index 6 on a store with one slot grows it to 7. Slot 0 keeps its value, and slots 1
    // to 5 are filled with undefined.
    EXPECT_EQ(Arguments_DefineHook(object, "6", &written, false), 1);
    const OVObjectBase* store = ElementStore_Of(object);
    EXPECT_EQ(store->m_slotCount, 7);
    EXPECT_GE(store->m_slotCapacity, 7);
    EXPECT_EQ(Element(object, 0).real, 1.0);
    for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(RValue_Kind(&Element(object, i)), VALUE_UNDEFINED) << i;
    EXPECT_EQ(Own(object, "6").real, 7.0);
    EXPECT_EQ(Own(object, "length").real, 1.0);  // the call's count stays

    // A write by name of an element goes the same way and keeps its
    // attributes; an index past the store, like any other new name, becomes
    // a named member with attributes 7.
    RValue eight = Real(8, 0);
    // The written value has attributes 0, yet the element keeps its 7: only the value is replaced.
    JS_Put(object, &eight, "0", false);
    EXPECT_EQ(Element(object, 0).real, 8.0);
    EXPECT_EQ(Element(object, 0).flags, 7u);
    // A plain put does not grow the store the way the define hook does. Index 9 is past the 7
    // slots, so it ends up among the named members.
    JS_Put(object, &eight, "9", false);
    EXPECT_EQ(store->m_slotCount, 7);
    EXPECT_EQ(Own(object, "9").real, 8.0);
    EXPECT_EQ(Own(object, "9").flags, 7u);
    JS_Put(object, &eight, "args_named", false);
    EXPECT_EQ(Own(object, "args_named").real, 8.0);

    // Index names delete elements of the store only.
    RValue deleted{};
    // The slot is set to undefined but not removed, so the other elements keep their positions and
    // slot 6 can still be read.
    Object_DefaultDeleteHook(object, &deleted, "6", false);
    EXPECT_NE(deleted.real, 0.0);
    EXPECT_EQ(RValue_Kind(&Element(object, 6)), VALUE_UNDEFINED);
    // The name 9 exists as a named member and 40 does not exist, yet both deletes answer false,
    // because an index name is looked for in the store alone.
    for (const char* past : {"9", "40"}) {
        Object_DefaultDeleteHook(object, &deleted, past, false);
        EXPECT_EQ(deleted.real, 0.0) << past;
    }
    EXPECT_EQ(Own(object, "9").real, 8.0);
}

TEST(ArrayObject, ElementsGrowGeometricallyAndReadByIndex)
{
    qwl::Value array;
    ArrayObject_Create(array.get(), 4);
    OVObjectBase* object = array->obj;
    // The store is fetched once and used through all the growth below. Growing changes its slots
    // and counts, not the store object itself.
    OVObjectBase* store = ElementStore_Of(object);
    for (int32_t i = 0; i < 4; ++i) {
        RValue element = Real(i, 0);
        ArrayObject_SetElement(store, i, &element);
    }

    RValue ten = Real(10, 0);
    // Skipping from 4 elements to index 10 makes the count 11 and fills slots 4 to 9 with
    // undefined.
    EXPECT_TRUE(ArrayObject_SetElement(store, 10, &ten));
    EXPECT_EQ(store->m_slotCount, 11);
    for (int32_t i = 4; i < 10; ++i) EXPECT_EQ(RValue_Kind(&store->m_pSlots[i]), VALUE_UNDEFINED) << i;
    // Elements here get attributes 6 whatever the value carried, which was 0. Those of an
    // arguments object get 7.
    EXPECT_EQ(store->m_pSlots[10].flags, 6u);
    // The next growth takes half as much again.
    ArrayObject_SetElement(store, 11, &ten);
    // The 11 slots were full, so growth adds half of 11, rounded down to 5, and gives 16.
    EXPECT_EQ(store->m_slotCapacity, 16);
    EXPECT_FALSE(ArrayObject_SetElement(store, -1, &ten));

    RValue undefinedKey;
    RValue_InitUndefined(&undefinedKey);
    // For an array object the lookup succeeds with undefined even when the key names no element.
    // Slot 2 holds 2, which is why 2.7 also reads 2, and 12 is the first index past the end after
    // the write at index 11.
    struct Case {
        const char* what;
        qwl::Value key;
        bool found;
        double element;  // NaN: undefined
    } cases[] = {
        {"an index", qwl::Value(2.0), true, 2},
        {"a real, truncated", qwl::Value(2.7), true, 2},
        {"an int32", Int32(10), true, 10},
        {"the count", qwl::Value(12.0), true, NAN},
        {"a negative index", qwl::Value(-1.0), true, NAN},
        {"undefined", qwl::Value(undefinedKey), true, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qwl::Value out;
        EXPECT_EQ(JS_GetIndexedMember(array.get(), c.key.get(), out.get()), c.found);
        if (std::isnan(c.element))
            EXPECT_EQ(RValue_Kind(out.get()), VALUE_UNDEFINED);
        else
            EXPECT_EQ(out->real, c.element);
    }

    // Writes by name: indexes reach the store, other names the object.
    RValue five = Real(5, 0);
    // The array's own put does extend the store: index 13 takes the count from 12 to 14, with slot
    // 12 as a gap.
    ArrayObject_Put(object, &five, "13");
    EXPECT_EQ(store->m_slotCount, 14);
    ArrayObject_Put(object, &five, "array_named");
    EXPECT_EQ(Own(object, "array_named").real, 5.0);
    // A new index name through the put is a named member: the store stays.
    JS_Put(object, &five, "20", false);
    EXPECT_EQ(store->m_slotCount, 14);
    EXPECT_EQ(Own(object, "20").real, 5.0);
    EXPECT_EQ(Own(object, "20").flags, 7u);
    qwl::Value twenty;
    // Indexed reads of an array look in the store only. The named member 20 holds 5, but 20 is
    // past the 14 slots, so the answer is undefined.
    EXPECT_TRUE(JS_GetIndexedMember(array.get(), qwl::Value(20.0).get(), twenty.get()));
    EXPECT_EQ(RValue_Kind(twenty.get()), VALUE_UNDEFINED);
}

TEST(IndexedMember, OtherObjectsAreReadByName)
{
    OVObjectBase* object = NewObject();
    OVObjectBase_SetMemberString(object, "idx_name", "value", 7);
    qwl::Value found;
    EXPECT_TRUE(JS_GetIndexedMember(ObjectValue(object).get(), qwl::Value("idx_name").get(), found.get()));
    EXPECT_STREQ(RValue_GetStringOrEmpty(found.get()), "value");
    EXPECT_EQ(found->str->m_refCount, 2);  // a counted copy
    qwl::Value missing;
    // On an object that is no array a missing name makes the call fail, where an array would have
    // succeeded with undefined.
    EXPECT_FALSE(JS_GetIndexedMember(ObjectValue(object).get(), qwl::Value("idx_missing").get(), missing.get()));
    // The container is a plain number here, so there is nothing to search and the call reports
    // false.
    EXPECT_FALSE(JS_GetIndexedMember(qwl::Value(3.0).get(), qwl::Value("idx_name").get(), missing.get()));
}

}  // namespace properties_test
