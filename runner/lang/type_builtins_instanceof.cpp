// instanceof and is_instanceof: the class a value belongs to, by name.
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/lang/lang_hooks.h"
#include "runner/lang/type_builtins.h"
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"

using namespace type_builtins;

namespace {

constexpr char kScriptPrefix[] = "qwl_Script_";
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;
// The compiler names the constructors of anonymous struct literals so.
constexpr char kAnonymousStructPrefix[] = "___struct___";

// The name instanceof gives a struct: its prototype's class name, or its own
// when it has no prototype.
const char* StructClassName(const OVObjectBase* object)
{
    const char* name = object->m_pPrototype != nullptr ? object->m_pPrototype->m_pClassName : object->m_pClassName;
    if (name == nullptr) return object == g_pGlobalObject ? "global" : "<unknown>";
    // The script prefix goes first so that the anonymous test sees the bare name:
    // "qwl_Script_Enemy" gives "Enemy", and "qwl_Script____struct___7" gives "struct".
    if (std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0) name += kScriptPrefixLength;
    if (std::strncmp(name, kAnonymousStructPrefix, sizeof kAnonymousStructPrefix - 1) == 0) return "struct";
    return name;
}

const char* ScriptName(const CScript* script) { return script != nullptr ? CScript_GetName(script) : nullptr; }

// The name of what argument 1 asks for as constructor, null when it names nothing.
const char* ConstructorName(int32_t argc, RValue* args)
{
    const RValue* constructor = &args[1];
    if (RValue_Kind(constructor) == VALUE_OBJECT) {
        const OVObjectBase* object = constructor->obj;
        if (!Object_IsMethod(object)) return nullptr;
        const auto* method = static_cast<const CScriptRef*>(object);
        // A bytecode method carries its script; a compiled one carries only its routine, from
        // which the script is looked up. A method with neither yields no name.
        if (method->m_pScript != nullptr) return ScriptName(method->m_pScript);
        if (method->m_pCompiledRoutine != nullptr) return ScriptName(Script_FindByFunction(method->m_pCompiledRoutine));
        return nullptr;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    // This must come before the mask, which would turn -1 into the index 16777215.
    if (id == -1) return nullptr;
    const int32_t index = id & 0xFFFFFF;
    // Built-ins are tried first and without regard to bit 0x1000000; that bit only rules out the
    // script lookups below.
    if (index < Builtin_Count()) return Builtin_Row(index)->name;
    if ((id & 0x1000000) != 0) return nullptr;
    // From the base up, the rest is a script index, so 100005 names script 5; a smaller number is
    // looked up as a code index.
    return ScriptName(index < CALLABLE_SCRIPT_BASE ? Script_FindByCode(index)
                                                   : Script_Get(index - CALLABLE_SCRIPT_BASE));
}

// A null name equals nothing, not even another null, so a prototype without a class name never
// matches.
bool NamesEqual(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

bool IsInstanceOf(const OVObjectBase* object, const char* constructorName)
{
    // Membership is decided by name alone, so two constructors with equal names cannot be told
    // apart. Class names are compared as stored, without the prefix stripping that StructClassName
    // does.
    switch (object->m_objectKind) {
    case OBJECT_KIND_STRUCT:
        // The struct's own class name does not count, only its prototypes'.
        for (const OVObjectBase* prototype = object->m_pPrototype; prototype != nullptr;
             prototype = prototype->m_pPrototype)
            if (NamesEqual(prototype->m_pClassName, constructorName)) return true;
        return false;
    // An instance is matched by the name of its object, whereas instanceof answers "instance" for
    // every one of them.
    case OBJECT_KIND_INSTANCE: return NamesEqual(LangHooks_InstanceObjectName(object), constructorName);
    case OBJECT_KIND_ACCESSOR: return NamesEqual("accessor", constructorName);
    case OBJECT_KIND_METHOD: return NamesEqual("function", constructorName);
    case OBJECT_KIND_WEAKREF: return NamesEqual("weakref", constructorName);
    default: return false;
    }
}

}  // namespace

void F_Instanceof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("too many arguments to instanceof");
        return;
    }
    const OVObjectBase* object = HeldObject(&args[0]);
    // A value that holds no object leaves result untouched, which the game sees as undefined; the
    // default case below does the same for other object kinds.
    if (object == nullptr) return;
    const char* name = nullptr;
    switch (object->m_objectKind) {
    case OBJECT_KIND_STRUCT: name = StructClassName(object); break;
    case OBJECT_KIND_INSTANCE: name = "instance"; break;
    case OBJECT_KIND_ACCESSOR: name = "accessor"; break;
    case OBJECT_KIND_METHOD: name = "function"; break;
    case OBJECT_KIND_WEAKREF: name = "weakref"; break;
    default: return;
    }
    RValue_InitString(&result, name);
}

void F_IsInstanceof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // False is stored first so that each early way out already has its answer.
    SetBool(result, false);
    const char* constructorName = ConstructorName(argc, args);
    if (constructorName == nullptr) return;
    // A missing argument 0 reads as undefined, which holds no object, so the answer stays false.
    const OVObjectBase* object = HeldObject(ArgumentOr(argc, args, 0));
    if (object != nullptr) SetBool(result, IsInstanceOf(object, constructorName));
}
