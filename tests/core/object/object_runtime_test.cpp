// The object runtime: calling methods, `new` and instanceof, script
// exceptions, the internal built-ins, and structs as text and as JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <json-c/json.h>
#include <string>
#include <vector>

#include "runner/core/object/accessor.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/object/object_runtime_text.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/struct_json.h"
#include "runner/core/variable_names.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/script_methods.h"
#include "tests/core/object/object_runtime_test_support.h"

namespace object_runtime_test {

using namespace object_runtime_test;

// The cast leaves the address unchanged, so a pointer that went in through here and came back
// through AsObject still compares equal. The self and other checks below rely on that.
CInstance* AsInstance(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
OVObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<OVObjectBase*>(instance); }

// Looks at the object's own variables and not at its prototype. Null stands for two cases, a name
// that has no id and an object without that member, so a test that dereferences the result
// directly needs the member to be there.
const RValue* OwnMember(OVObjectBase* object, const char* name)
{
    const int32_t id = Variable_LookupInstanceId(name);
    return id < 0 ? nullptr : OVObjectBase_FindOwnVar(object, id);
}

// The value is made a struct first, and Struct_InitObject then works on that object. Use this
// rather than NewObject where a test is about the text a freshly initialised struct gets from its
// shared prototype.
OVObjectBase* NewPlainStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    Struct_InitObject(&value);
    return value.obj;
}

// --- construction --------------------------------------------------------------------

int32_t s_constructorArgc = -1;

// A struct constructor as compiled code writes one: the new struct is self.
RValue* Vec_Create(CInstance* self, CInstance* /*other*/, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_Vec");
    // Recorded as received, before any argument is read, so a test can tell whether the caller
    // padded or cut the argument list.
    s_constructorArgc = argc;
    auto* object = AsObject(self);
    // The first argument is read without looking at argc, so each construction that reaches this
    // routine must pass at least one.
    qwl::StoreMember(object, Variable_InstanceIdByName(object, "vec_x"), *args[0]);
    // Guarded by argc because a short call is not filled up: with one argument args[1] does not
    // exist, and vec_y must stay absent rather than become undefined.
    if (argc > 1) qwl::StoreMember(object, Variable_InstanceIdByName(object, "vec_y"), *args[1]);
    return result;
}

// Adds no members, so a struct built by it can be told from a Vec by its constructor's statics
// alone.
RValue* Empty_Create(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

// A method value for the routine, made as the script table makes a
// constructor script's: the constructor flag and the script's statics.
qwl::Value MakeConstructor(CompiledScriptRoutine routine, const char* className)
{
    // Each call makes a new method with its own statics object. Two constructors made here are
    // therefore distinct to instanceof, whatever routine they share. Without the flag, `new`
    // reports the method as no constructor, as the test of refused constructions shows.
    qwl::Value constructor;
    RValue_SetNewMethod(constructor.get(), routine, nullptr);
    auto* method = static_cast<CScriptRef*>(constructor->obj);
    method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->m_pStatics = Prototype_Create();
    method->m_pStatics->m_pClassName = className;
    return constructor;
}

// The built-in takes the constructor first and the tested value second. Its answer is of the bool
// kind but is read through the real field, so any non-zero number counts as true.
bool InstanceOf(const qwl::Value& function, const qwl::Value& value)
{
    qwl::Value answer = Call("@@instanceof@@", nullptr, nullptr, qwl::Value(function), qwl::Value(value));
    EXPECT_EQ(answer->kind, VALUE_BOOL);
    return answer->real != 0.0;
}

TEST(ObjectRuntimeNew, AConstructorRoutineBuildsTheStructAndInstanceofKnowsIt)
{
    OVObjectBase* caller = NewObject();
    const qwl::Value vec = MakeConstructor(Vec_Create, "Vec");
    const OVCVarRow newRow = Row("@@NewQWLObject@@");

    qwl::Value made = qwl::New(AsInstance(caller), AsInstance(caller), newRow, *vec.get(), qwl::Value(1.0),
                               qwl::Value(2.0), qwl::Value(3.0));
    ASSERT_EQ(made->kind, VALUE_OBJECT);
    OVObjectBase* object = made->obj;
    const auto* method = static_cast<const CScriptRef*>(vec.get()->obj);
    // Compared by address: the new struct's prototype is the constructor's statics object itself,
    // not a copy of it.
    EXPECT_EQ(object->m_pPrototype, method->m_pStatics);
    // The struct keeps the general class name. "Vec" was set on the statics object, which is
    // reached through the prototype.
    EXPECT_STREQ(object->m_pClassName, "Object");
    EXPECT_EQ(s_constructorArgc, 3);  // a third argument is passed on
    EXPECT_EQ(OwnMember(object, "vec_x")->real, 1.0);
    EXPECT_EQ(OwnMember(object, "vec_y")->real, 2.0);
    // Construction sets only the payload: the constructor stays unbound.
    EXPECT_EQ(RValue_Kind(&method->m_boundSelf), VALUE_UNSET);

    // Compiled constructors get no padding to their declared length.
    qwl::Value single = qwl::New(AsInstance(caller), AsInstance(caller), newRow, *vec.get(), qwl::Value(4.0));
    // One argument in, one counted: the argc > 1 branch in Vec_Create is skipped, so the lookup of
    // vec_y gives null and not a member holding undefined.
    EXPECT_EQ(s_constructorArgc, 1);
    EXPECT_EQ(OwnMember(single->obj, "vec_y"), nullptr);

    // A second constructor with its own statics, needed for the two cases that pair a struct with
    // a constructor that did not build it.
    const qwl::Value point = MakeConstructor(Empty_Create, "Point");
    qwl::Value aPoint = qwl::New(AsInstance(caller), AsInstance(caller), newRow, *point.get());
    struct Case {
        const char* what;
        // Held by reference, so vec and point must outlive the table. The tested value beside it
        // is the table's own.
        const qwl::Value& function;
        qwl::Value value;
        bool expected;
    } cases[] = {
        {"its own constructor", vec, qwl::Value(*made.get()), true},
        {"a number", vec, qwl::Value(5.0), false},
        {"a plain object", vec, ObjectValue(NewObject()), false},
        {"another constructor's struct", vec, qwl::Value(*aPoint.get()), false},
        {"another constructor", point, qwl::Value(*made.get()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InstanceOf(c.function, c.value), c.expected);
    }
}

TEST(ObjectRuntimeNew, WhatCannotConstructIsReportedAndLeavesAnEmptyStruct)
{
    // The same routine as the working constructor, but with neither the flag nor statics. Whatever
    // differs from the test above comes from those two and not from the code that runs.
    const qwl::Value plain = [] {
        qwl::Value method;
        RValue_SetNewMethod(method.get(), Vec_Create, nullptr);
        return method;
    }();
    RValue unset;
    RValue_InitUnset(&unset);
    struct Case {
        const char* what;
        qwl::Value constructor;
        const char* message;
    } cases[] = {
        {"a text", qwl::Value("Vec"), "Trying to construct something that isn't a function"},
        {"a struct", ObjectValue(NewObject()), "Trying to construct something that isn't a function"},
        {"an id naming no script", qwl::Value(100000.0 + 9999), "Trying to construct something that isn't a function"},
        {"a method that is no constructor", qwl::Value(*plain.get()),
         "target function for 'new' must be a constructor"},
    };
    const OVCVarRow newRow = Row("@@NewQWLObject@@");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Null self and other are enough here, since the refusal comes before any constructor code
        // runs. ErrorOf makes the error throw, so control leaves New before a struct is returned.
        EXPECT_EQ(ErrorOf([&] { qwl::New(nullptr, nullptr, newRow, *c.constructor.get(), qwl::Value(1.0)); }),
                  c.message);
    }

    {
        // Reported while errors are suppressed: the refusals leave the empty
        // struct, and a method without the constructor flag still runs.
        ErrorSuppressScope suppressed;
        // cases[0] is the text "Vec". With the error suppressed New returns normally, and what it
        // returns can be examined.
        qwl::Value refused = qwl::New(nullptr, nullptr, newRow, *cases[0].constructor.get(), qwl::Value(1.0));
        ASSERT_EQ(refused->kind, VALUE_OBJECT);
        // An empty struct may have no variable map at all or a map with no entries; both count as
        // empty.
        EXPECT_TRUE(refused->obj->m_pVariables == nullptr || refused->obj->m_pVariables->Count() == 0);
        EXPECT_EQ(refused->obj->m_pPrototype, JS_CreateObjectPrototype());
        // Here the missing flag is reported but does not stop the call: Vec_Create gets 7 as its
        // first argument and stores it as vec_x.
        qwl::Value ranAnyway = qwl::New(nullptr, nullptr, newRow, *plain.get(), qwl::Value(7.0));
        EXPECT_EQ(OwnMember(ranAnyway->obj, "vec_x")->real, 7.0);
    }

    // Without any constructor: a ReferenceError, which no handler takes.
    const std::string missing = ErrorOf([&] { qwl::New(nullptr, nullptr, newRow, unset); });
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the
    // message starts with this prefix. The remaining text is searched piecewise because a call
    // stack may follow it.
    EXPECT_EQ(missing.rfind("Unable to find a handler for exception ", 0), 0u) << missing;
    EXPECT_NE(missing.find("Trying to find a constructor which does not exist"), std::string::npos) << missing;
    EXPECT_NE(missing.find("ReferenceError"), std::string::npos) << missing;
}

// --- calling methods -----------------------------------------------------------------

OVObjectBase* s_seenSelf = nullptr;
// Written by the two recorders below and read after a call. The loop in the test clears both
// first, so a routine that did not run shows up as null instead of as the previous case's object.
OVObjectBase* s_seenOther = nullptr;

// Gives 1 where RecordNative gives 2, so the result also tells which kind of routine was reached.
RValue* RecordCompiled(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    s_seenSelf = AsObject(self);
    s_seenOther = AsObject(other);
    RValue_AssignReal(result, 1.0);
    return result;
}

// The native signature differs from the compiled one: the result comes by reference, and the
// arguments are one array of values rather than an array of pointers.
void RecordNative(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    s_seenSelf = AsObject(self);
    s_seenOther = AsObject(other);
    RValue_AssignReal(&result, 2.0);
}

TEST(ObjectRuntimeMethods, ABoundMethodRunsWithItsStructAsSelf)
{
    OVObjectBase* bound = NewObject();
    OVObjectBase* caller = NewObject();
    OVObjectBase* other = NewObject();

    qwl::Value compiledBound;
    // A compiled method takes its bound struct when it is made; null leaves it unbound.
    RValue_SetNewMethod(compiledBound.get(), RecordCompiled, bound);
    qwl::Value compiledFree;
    RValue_SetNewMethod(compiledFree.get(), RecordCompiled, nullptr);
    qwl::Value nativeFree = ObjectValue(JS_CreateNativeFunction(RecordNative, 0, false));
    qwl::Value nativeBound = ObjectValue(JS_CreateNativeFunction(RecordNative, 0, false));
    auto* nativeMethod = static_cast<CScriptRef*>(nativeBound->obj);
    // JS_CreateNativeFunction is given no struct to bind, so the binding is written into the
    // method afterwards. It has to be in place before the first call.
    RValue_InitObject(&nativeMethod->m_boundSelf, bound);

    struct Case {
        const char* what;
        const qwl::Value& method;
        // The self the routine is expected to see: the bound struct if there is one, otherwise the
        // caller.
        OVObjectBase* self;
        OVObjectBase* other;
        double result;
    } cases[] = {
        {"compiled, bound", compiledBound, bound, other, 1.0},
        {"compiled, unbound", compiledFree, caller, other, 1.0},
        {"native, bound", nativeBound, bound, other, 2.0},
        {"native, unbound", nativeFree, caller, other, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_seenSelf = s_seenOther = nullptr;
        qwl::Value result;
        // Zero means the value was accepted as a method. The refusal further down gives 1.
        EXPECT_EQ(Method_CallValueEx(caller, other, result.get(), c.method.get(), 0, nullptr), 0);
        EXPECT_EQ(s_seenSelf, c.self);
        // Binding replaces self only; other arrives as the caller passed it in all four cases.
        EXPECT_EQ(s_seenOther, c.other);
        EXPECT_EQ(result->real, c.result);

        // Compiled code's own call reaches the same self.
        s_seenSelf = nullptr;
        qwl::Value copy(*c.method.get());
        qwl::CallMethod(AsInstance(caller), AsInstance(other), *copy.get());
        EXPECT_EQ(s_seenSelf, c.self);
    }

    // The short form passes self as other; a value that is no method is refused.
    Method_CallValue(caller, qwl::Value().get(), compiledFree.get(), 0, nullptr);
    EXPECT_EQ(s_seenOther, caller);
    // The 9 is a marker: it must survive both the refused call and the call of a method without
    // code, which shows that neither writes to the result.
    qwl::Value untouched(9.0);
    EXPECT_EQ(Method_CallValue(caller, untouched.get(), qwl::Value(3.0).get(), 0, nullptr), 1);
    EXPECT_EQ(untouched->real, 9.0);
    // A method without code does nothing.
    qwl::Value codeless;
    // Still a method by kind, so the call below returns 0 as accepted, unlike the number 3 above,
    // which returns 1.
    RValue_SetNewScriptRef(codeless.get());
    EXPECT_EQ(Method_CallValue(caller, untouched.get(), codeless.get(), 0, nullptr), 0);
    EXPECT_EQ(untouched->real, 9.0);
}

// --- exceptions ----------------------------------------------------------------------

RValue* FailingScript(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_failing");
    // Must be set before the error is raised, because the stack trace takes the line from the
    // frame as it stands at that moment.
    frame.line = 7;
    Error_Show("boom %d", 42);
    return result;
}

TEST(ObjectRuntimeExceptions, CompiledCodeCatchesARuntimeErrorWithItsMessageAndStackTrace)
{
    // Turns a reported error into a C++ exception. ErrorOf would do the same but hands back only
    // the message, while this test also needs the stack trace, so the two flags are set and reset
    // by hand.
    g_ErrorsThrow = true;
    std::string message;
    std::vector<std::string> stack;
    {
        // Has to be alive while FailingScript runs, or the trace would hold just one entry. It
        // sits outside the try block for that reason.
        qwl::ScriptFrame outer("qwl_Script_outer");
        outer.line = 3;
        try {
            FailingScript(nullptr, nullptr, qwl::Value().get(), 0, nullptr);
        } catch (OVQWLException& exception) {
            qwl::Caught caught(exception);
            message = caught.Message();
            // The trace belongs to the caught exception, so its lines are copied into strings
            // while `caught` is still alive.
            const RValue* trace = caught.StackTrace();
            ASSERT_NE(trace, nullptr);
            for (int32_t i = 0; i < trace->arr->m_length; ++i)
                stack.emplace_back(RValue_GetStringOrEmpty(&trace->arr->m_pItems[i]));
        }
    }
    g_ErrorsThrow = false;
    g_ErrorPending = false;
    EXPECT_EQ(message, "boom 42");
    EXPECT_EQ(stack, (std::vector<std::string>{"qwl_Script_failing (line 7)", "qwl_Script_outer (line 3)"}));
}

TEST(ObjectRuntimeExceptions, ThrownValuesTravelToTheCatchOrAreReportedWithoutHandler)
{
    // Compiled code's own throw carries any value to its catch.
    try {
        qwl::Throw(qwl::Value("thrown text"));
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        // The exception counts as in flight as long as the handler is running with `caught` alive.
        // The same question after the catch block must give false.
        EXPECT_TRUE(JS_ExceptionInFlight());
        EXPECT_STREQ(RValue_GetStringOrEmpty(caught.Get().get()), "thrown text");
        // A thrown text is the value itself and not an error struct, so it has no message, and the
        // answer is an empty string rather than null.
        EXPECT_STREQ(caught.Message(), "");
    }
    EXPECT_FALSE(JS_ExceptionInFlight());

    // A runtime-error struct thrown by @@throw@@ goes on as itself.
    RValue errorStruct;
    OVQWLException_Create(&errorStruct, nullptr, nullptr, "inner", "long", "script", 1, nullptr, 0);
    OVObjectBase* caughtObject = nullptr;
    try {
        Call("@@throw@@", nullptr, nullptr, qwl::Value(errorStruct));
    } catch (OVQWLException& exception) {
        // Only the pointer is kept, to be compared by address below: the struct must arrive as the
        // same object, not wrapped in a new error.
        caughtObject = exception.value.obj;
    }
    EXPECT_EQ(caughtObject, errorStruct.obj);

    // Any other value finds no handler in this runner: it is reported by its text.
    EXPECT_EQ(ErrorOf([] { Call("@@throw@@", nullptr, nullptr, qwl::Value("plain")); }),
              "Unable to find a handler for exception plain\n");
    const std::string reference = ErrorOf([] {
        qwl::ScriptFrame frame("qwl_Script_refers");
        JS_ThrowReferenceError("missing thing");
    });
    EXPECT_EQ(reference.rfind("Unable to find a handler for exception ", 0), 0u) << reference;
    EXPECT_NE(reference.find("missing thing"), std::string::npos) << reference;
    // An error struct's call stack follows its text.
    EXPECT_NE(reference.find("\nqwl_Script_refers (line 0)\n"), std::string::npos) << reference;

    // A finally block that ran while unwinding throws onwards; after a catch it does nothing.
    EXPECT_EQ(ErrorOf([] {
                  // Puts a value in flight without a C++ throw, which is the state a finally block
                  // finds while unwinding. @@finish_finally@@ then throws that value onwards.
                  JS_SetThrownValue(qwl::Value("again").get());
                  Call("@@finish_finally@@", nullptr, nullptr);
              }),
              "Unable to find a handler for exception again\n");
    // Ends the in-flight state left by the step above. The order matters: without this call the
    // next @@finish_finally@@ would still have a value to throw.
    Call("@@finish_catch@@", nullptr, nullptr);
    EXPECT_EQ(ErrorOf([] { Call("@@finish_finally@@", nullptr, nullptr); }), "<nothing thrown>");
}

// Has no effect of its own; the test needs a callable value whose object it can recognise when it
// is handed back.
void HandlerRoutine(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

TEST(ObjectRuntimeExceptions, TheUnhandledExceptionHandlerIsSwappedAndRemoved)
{
    qwl::Value handler = ObjectValue(JS_CreateNativeFunction(HandlerRoutine, 1, false));
    qwl::Value previous = Call("exception_unhandled_handler", nullptr, nullptr, qwl::Value(handler));
    // Undefined means no handler was installed before. The test therefore depends on starting
    // without one, and it removes its own at the end.
    EXPECT_EQ(RValue_Kind(previous.get()), VALUE_UNDEFINED);
    EXPECT_EQ(g_UnhandledExceptionHandler.obj, handler->obj);

    // A built-in's index makes a method of it.
    const OVCVarRow typeOf = Row("@@typeof@@");
    // The number passed is the index of @@typeof@@. The stored handler is a method object made
    // from it, so it is identified below by its native routine rather than by an object the test
    // already holds.
    previous = Call("exception_unhandled_handler", nullptr, nullptr, qwl::Value(typeOf.id));
    EXPECT_EQ(previous->obj, handler->obj);
    ASSERT_TRUE(Object_IsMethod(g_UnhandledExceptionHandler.obj));
    const BuiltinRoutine typeOfRoutine = Builtin_Row(typeOf.id)->routine;
    EXPECT_EQ(static_cast<CScriptRef*>(g_UnhandledExceptionHandler.obj)->m_pNativeRoutine, typeOfRoutine);

    EXPECT_EQ(ErrorOf([] { Call("exception_unhandled_handler", nullptr, nullptr, qwl::Value(-1)); }),
              "attempting to call invalid function with script index -1");
    EXPECT_EQ(ErrorOf([] { Call("exception_unhandled_handler", nullptr, nullptr, ObjectValue(NewObject())); }),
              "argument needs to be callable");

    // Undefined removes the handler and gives back the one it had.
    previous = Call("exception_unhandled_handler", nullptr, nullptr, qwl::Value());
    // Still the @@typeof@@ method: the two refused calls above, with -1 and with a plain struct,
    // did not disturb the installed handler.
    EXPECT_EQ(static_cast<CScriptRef*>(previous->obj)->m_pNativeRoutine, typeOfRoutine);
    EXPECT_EQ(RValue_Kind(&g_UnhandledExceptionHandler), VALUE_UNDEFINED);
}

// --- the small internal built-ins ------------------------------------------------------

TEST(ObjectRuntimeBuiltins, TypeofNamesEveryKind)
{
    qwl::Value method;
    RValue_SetNewMethod(method.get(), RecordCompiled, nullptr);
    // Shared scratch space for the cases below. Braced initialisers run in order, and each lambda
    // copies raw into a Value before the next one overwrites it, so the cases do not affect each
    // other.
    RValue raw{};
    struct Case {
        const char* what;
        qwl::Value value;
        const char* type;
    } cases[] = {
        {"real", qwl::Value(1.5), "number"},
        {"int32", Int32(3), "number"},
        {"int64",
         [&] {
             raw.kind = VALUE_INT64;
             raw.v64 = 1;
             return qwl::Value(raw);
         }(),
         "number"},
        {"reference",
         [&] {
             RValue_InitRefTyped(&raw, REFTYPE_SPRITE, 2);
             return qwl::Value(raw);
         }(),
         "number"},
        {"string", qwl::Value("text"), "string"},
        {"undefined", qwl::Value(), "undefined"},
        {"unset",
         [&] {
             RValue_InitUnset(&raw);
             return qwl::Value(raw);
         }(),
         "undefined"},
        {"method", qwl::Value(*method.get()), "function"},
        {"struct", ObjectValue(NewObject()), "object"},
        {"null", Call("@@Null@@", nullptr, nullptr), "object"},
        {"bool", qwl::Value(true), "boolean"},
        {"array", Call("@@NewQWLArray@@", nullptr, nullptr, qwl::Value(1.0)), "[[unknown]]"},
        {"pointer",
         [&] {
             // Any address would do, as the case is about the pointer kind; raw's own is simply at
             // hand.
             raw.kind = VALUE_PTR;
             raw.ptr = &raw;
             return qwl::Value(raw);
         }(),
         "[[unknown]]"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(RValue_GetStringOrEmpty(Call("@@typeof@@", nullptr, nullptr, qwl::Value(*c.value.get())).get()),
                     c.type);
    }
}

RValue* ReturnNothing(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

TEST(ObjectRuntimeBuiltins, LiteralsSelfOtherAndAccessors)
{
    OVObjectBase* self = NewObject();
    OVObjectBase* other = NewObject();
    EXPECT_EQ(Call("@@This@@", AsInstance(self), AsInstance(other))->obj, self);
    EXPECT_EQ(Call("@@Other@@", AsInstance(self), AsInstance(other))->obj, other);
    // Here -2 is resolved to the other instance, the same object @@Other@@ gives.
    EXPECT_EQ(Call("@@GetInstance@@", AsInstance(self), AsInstance(other), qwl::Value(-2.0))->obj, other);
    qwl::Value nullObject = Call("@@NullObject@@", nullptr, nullptr);
    // A null object still has the object kind. Code that has checked the kind must also check the
    // pointer before it follows it.
    EXPECT_EQ(nullObject->kind, VALUE_OBJECT);
    EXPECT_EQ(nullObject->obj, nullptr);

    // The struct literal: every member with attributes 7.
    qwl::Value literal = Call("@@NewObject@@", nullptr, nullptr, qwl::Value("lit_a"), qwl::Value(1.0),
                              qwl::Value("lit_b"), qwl::Value("two"));
    ASSERT_EQ(literal->kind, VALUE_OBJECT);
    // The literal's arguments alternate between name and value, and the result hangs on the shared
    // Object prototype, from which it inherits toString.
    EXPECT_EQ(literal->obj->m_pPrototype, JS_CreateObjectPrototype());
    EXPECT_EQ(OwnMember(literal->obj, "lit_a")->real, 1.0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(OwnMember(literal->obj, "lit_b")), "two");
    EXPECT_EQ(OwnMember(literal->obj, "lit_a")->flags, 7u);
    EXPECT_EQ(OwnMember(literal->obj, "lit_b")->flags, 7u);

    // The array literal keeps its order although it is filled from the end.
    qwl::Value array = Call("@@NewQWLArray@@", AsInstance(self), nullptr, qwl::Value("a"), qwl::Value(2.0));
    EXPECT_EQ(TextOf(array.get()), "[ \"a\",2 ]");

    // @@NewProperty@@ takes the setter first.
    qwl::Value getter;
    // ReturnNothing is not run here; the getter just has to be a method object that can be found
    // again in the accessor. The undefined value passed before it means that there is no setter.
    RValue_SetNewMethod(getter.get(), ReturnNothing, nullptr);
    qwl::Value accessor = Call("@@NewProperty@@", nullptr, nullptr, qwl::Value(), qwl::Value(*getter.get()));
    ASSERT_TRUE(Accessor_IsAccessor(accessor.get()));
    // Slot 0 holds the getter. The object pointer is the getter's own, but the slot's kind is the
    // accessor kind, so a check for a plain object kind would miss it.
    EXPECT_EQ(accessor->obj->m_pSlots[0].obj, getter->obj);
    EXPECT_EQ(accessor->obj->m_pSlots[0].kind, VALUE_ACCESSOR);
    EXPECT_FALSE(Accessor_HasSetter(accessor.get()));

    // @@delete@@ frees the bytecode machine's value where it lies.
    RValue variable;
    RValue_InitString(&variable, "gone");
    qwl::Value result;
    // The routine is taken from its table row and called directly, with the variable's own address
    // as the argument array, so that the built-in changes the variable itself and the effect can
    // be seen afterwards.
    Builtin_Row(Row("@@delete@@").id)->routine(*result.get(), nullptr, nullptr, 1, &variable);
    EXPECT_EQ(RValue_Kind(&variable), VALUE_UNDEFINED);
}

// --- text and JSON ---------------------------------------------------------------------

void GetFortyTwo(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_AssignReal(&result, 42); }

TEST(ObjectRuntimeText, StructsRenderThroughTheirInheritedToString)
{
    // Switches name lookup to the instance table until the end of the test, then puts the old
    // setting back. The expected texts contain member names, so this has to be in force before any
    // struct is rendered.
    NewFormatNames names;
    // Builds a fresh struct for each case, lets the case fill it, and renders it. The name is
    // handed to the fill function, so most cases put their value under the same member txt_m.
    auto single = [](const char* name, const std::function<void(OVObjectBase*, const char*)>& fill) {
        OVObjectBase* object = NewPlainStruct();
        fill(object, name);
        return TextOf(ObjectValue(object).get());
    };
    const OVCVarRow typeOf = Row("@@typeof@@");
    struct Case {
        const char* what;
        std::function<void(OVObjectBase*, const char*)> fill;
        std::string text;
    } cases[] = {
        {"empty", [](OVObjectBase*, const char*) {}, "{  }"},
        {"number", [](OVObjectBase* o, const char* n) { OVObjectBase_SetMemberReal(o, n, 1, 7); }, "{ txt_m : 1 }"},
        {"string", [](OVObjectBase* o, const char* n) { OVObjectBase_SetMemberString(o, n, "t", 7); },
         "{ txt_m : \"t\" }"},
        {"undefined", [](OVObjectBase* o, const char* n) { OVObjectBase_SetMemberValue(o, n, qwl::Value().get(), 7); },
         "{ txt_m : undefined }"},
        {"nested struct",
         [](OVObjectBase* o, const char* n) {
             OVObjectBase* inner = NewPlainStruct();
             OVObjectBase_SetMemberString(inner, "txt_in", "s", 7);
             OVObjectBase_SetMemberObject(o, n, inner, 7);
         },
         "{ txt_m : { txt_in : \"s\" } }"},
        {"itself", [](OVObjectBase* o, const char* n) { OVObjectBase_SetMemberObject(o, n, o, 7); },
         "{ txt_m : \"Warning: recursive struct found\" }"},
        {"method",
         [&](OVObjectBase* o, const char* n) {
             // Any method would serve; the index of @@typeof@@ is used because a built-in is sure
             // to have code. The struct's text shows just the word function, not which one it is.
             qwl::Value method;
             Method_NewUnbound(method.get(), typeOf.id, nullptr, nullptr);
             OVObjectBase_SetMemberValue(o, n, method.get(), 7);
         },
         "{ txt_m : function }"},
        {"hidden and unset members",
         [](OVObjectBase* o, const char*) {
             // Three members that must all stay out of the text: a name starting with @@, a
             // variable created by bare id, and a named member whose value is unset. An undefined
             // member, by contrast, is shown.
             OVObjectBase_SetMemberReal(o, "@@txt_hidden", 1, 7);
             OVObjectBase_GetOrCreateVar(o, 99999)->kind = VALUE_REAL;
             RValue unset;
             RValue_InitUnset(&unset);
             OVObjectBase_SetMemberValue(o, "txt_unset", &unset, 7);
         },
         "{  }"},
        {"a property of a prototype",
         [](OVObjectBase* o, const char* n) {
             // The struct has no own txt_m. The name is found on the prototype, and the text shows
             // the 42 its getter returns, not the property object.
             OVObjectBase* prototype = NewObject();
             OVObjectBase_SetMemberObject(prototype, n, Property_Create(nullptr, GetFortyTwo, nullptr), 0);
             o->m_pPrototype = prototype;
         },
         "{ txt_m : 42 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(single("txt_m", c.fill), c.text);
    }
    // Two plain structs share the prototype that gives them their text.
    EXPECT_EQ(NewPlainStruct()->m_pPrototype, NewPlainStruct()->m_pPrototype);
    // Methods render through the Function prototype.
    qwl::Value method;
    Method_NewUnbound(method.get(), typeOf.id, nullptr, nullptr);
    EXPECT_EQ(TextOf(method.get()), "function");
}

// s.toString() called directly renders the members by their own text forms:
// only what is inside the text form of a value is quoted, and the struct is
// not yet being rendered when its own toString runs. string(s) renders it from
// inside its own text form.
TEST(ObjectRuntimeText, ACallOfTheInheritedToStringQuotesOnlyInsideTheValuesItRenders)
{
    NewFormatNames names;
    // Taken from the Object prototype, where it is an own member. The loop calls it directly as a
    // method, next to rendering the same struct through its text form.
    const RValue* toString = OwnMember(JS_CreateObjectPrototype(), "toString");
    ASSERT_NE(toString, nullptr);
    struct Case {
        const char* what;
        std::function<void(OVObjectBase*)> fill;
        // For the struct that holds itself, the direct call has not marked it as being rendered.
        // Its member is therefore rendered once in full, and the warning appears one level deeper
        // than in textForm.
        std::string called;
        std::string textForm;
    } cases[] = {
        {"string", [](OVObjectBase* o) { OVObjectBase_SetMemberString(o, "txt_m", "x", 7); }, "{ txt_m : x }",
         "{ txt_m : \"x\" }"},
        {"nested struct",
         [](OVObjectBase* o) {
             OVObjectBase* inner = NewPlainStruct();
             OVObjectBase_SetMemberString(inner, "txt_in", "s", 7);
             OVObjectBase_SetMemberObject(o, "txt_m", inner, 7);
         },
         "{ txt_m : { txt_in : \"s\" } }", "{ txt_m : { txt_in : \"s\" } }"},
        {"itself", [](OVObjectBase* o) { OVObjectBase_SetMemberObject(o, "txt_m", o, 7); },
         "{ txt_m : { txt_m : \"Warning: recursive struct found\" } }",
         "{ txt_m : \"Warning: recursive struct found\" }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OVObjectBase* object = NewObject();
        c.fill(object);
        qwl::Value result;
        // The method is run with the struct as self, which is how toString knows what to render.
        Method_CallValue(object, result.get(), toString, 0, nullptr);
        EXPECT_EQ(RValue_GetStringOrEmpty(result.get()), c.called);
        EXPECT_EQ(TextOf(ObjectValue(object).get()), c.textForm);
    }
}

TEST(ObjectRuntimeText, StructToJSONWalksThePrototypeChainOwnMembersFirst)
{
    NewFormatNames names;
    OVObjectBase* prototype = NewObject();
    // Has the same name as an own member set below, 5 here against 1.5 there. A walk that let the
    // prototype win would give 5.
    OVObjectBase_SetMemberReal(prototype, "json_a", 5, 7);
    OVObjectBase_SetMemberBool(prototype, "json_b", true, 7);
    OVObjectBase* object = NewObject();
    object->m_pPrototype = prototype;
    OVObjectBase_SetMemberReal(object, "json_a", 1.5, 7);
    OVObjectBase_SetMemberString(object, "json_s", "t", 7);
    OVObjectBase_SetMemberString(object, "json_none", nullptr, 7);
    OVObjectBase_SetMemberObject(object, "json_self", object, 7);
    OVObjectBase_SetMemberObject(object, "json_f", JS_CreateNativeFunction(GetFortyTwo, 0, false), 7);
    RValue big{};
    big.kind = VALUE_INT64;
    // This is 2^60 + 1. A double has 53 significant bits, so near 2^60 it steps by 256 and the 1
    // is lost. The value would come back as 2^60, so it is written as text in hexadecimal,
    // 1000000000000001.
    big.v64 = (INT64_C(1) << 60) + 1;
    OVObjectBase_SetMemberValue(object, "json_big", &big, 7);
    // Its double is 2^63, which no 64-bit int holds: it does not come back, so it goes as text.
    RValue top{};
    top.kind = VALUE_INT64;
    top.v64 = INT64_MAX;
    OVObjectBase_SetMemberValue(object, "json_top", &top, 7);

    json_object* json = Struct_ToJSON(object);
    // json-c gives a null pointer both for a JSON null and for a missing key. The return value of
    // the lookup separates them: a present null prints as "null", a missing member as "<absent>".
    auto member = [&](const char* name) {
        json_object* found = nullptr;
        return json_object_object_get_ex(json, name, &found) ? std::string(json_object_to_json_string(found))
                                                             : std::string("<absent>");
    };
    EXPECT_EQ(member("json_a"), "1.5");  // the own member shadows the prototype's
    EXPECT_EQ(member("json_b"), "true");
    EXPECT_EQ(member("json_s"), "\"t\"");
    EXPECT_EQ(member("json_none"), "\"\"");  // a member string with no text
    // The reference back to the struct is kept as a null, which ends the recursion; the method in
    // json_f is dropped along with its key.
    EXPECT_EQ(member("json_self"), "null");
    EXPECT_EQ(member("json_f"), "<absent>");
    EXPECT_EQ(member("json_big"), "\"@i64@1000000000000001$i64$\"");
    EXPECT_EQ(member("json_top"), "\"@i64@7fffffffffffffff$i64$\"");
    // The Object prototype's own "toString" is a method: left out too.
    EXPECT_EQ(member("toString"), "<absent>");
    // The test owns the tree that Struct_ToJSON returned, and releasing the root releases its
    // members. The member lambda must not be used after this.
    json_object_put(json);
}

// The layers above set the object runtime's hooks from static initialisers
// beside their routines: a program that links the runner has every one
// before its first test, or members, indexes and methods would go quiet.
TEST(ObjectRuntimeHooks, AreSetBeforeAnyTestRuns)
{
    // The hooks are checked for being set and not called. A missing one would not crash but make
    // the matching lookups silently do nothing, which other tests could misread as a wrong result.
    EXPECT_NE(g_ObjectRuntimeHooks.getOnObject, nullptr);
    EXPECT_NE(g_ObjectRuntimeHooks.argInt32, nullptr);
    EXPECT_NE(g_ObjectRuntimeHooks.method, nullptr);
}

}  // namespace object_runtime_test
