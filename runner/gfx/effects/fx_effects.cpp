/*
 * Builds effect values and moves parameter values between them, scripts and room data. FX_Create
 * looks up the description, makes a host object (a FilterHost for filters, a constructed script
 * struct for effects), wraps it in an EffectInstance and writes the defaults. From then on a
 * parameter's current value is stored only as a member of the host, and the description just
 * supplies names, types and order. The getters and setters therefore resolve value to
 * EffectInstance to host, and most check the name against the description first. Sprite and script
 * names go through g_FxHooks, so those entries must be filled before effects that use them are
 * made.
 */
#include "runner/gfx/effects/fx_effects.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/native_class.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"
#include "runner/gfx/effects/fx_hooks.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/shader/shader.h"
#include "runner/lang/internal_builtins_routines.h"

// Constant-initialised, so the table already holds its null entries before any dynamic initialiser
// runs, and a hook filled early is not overwritten later.
constinit FxHooks g_FxHooks;

namespace {

// Shared by the structs FX_GetParameters makes, which passes its address to the native class
// set-up. FX_EffectsReset must clear it when the collected objects go, or the next struct would
// use a dead prototype.
OVObjectBase* s_pParameterPrototype = nullptr;

EffectInstance* EffectOf(const RValue* value)
{
    // The kind test in FX_IsEffect is what makes the downcast valid; callers get null for anything
    // else and must check it.
    return FX_IsEffect(value) ? static_cast<EffectInstance*>(value->obj) : nullptr;
}

const FX_Param* FindParam(const EffectInstance* effect, const char* name)
{
    // Effects without a description have no known parameters, so the by-name getters and setters
    // refuse them.
    if (effect == nullptr || effect->m_pInfo == nullptr || name == nullptr) return nullptr;
    for (const FX_Param& param : effect->m_pInfo->parameters)
        if (param.name == name) return &param;
    return nullptr;
}

int32_t SpriteIndex(const std::string& name)
{
    return g_FxHooks.spriteFind != nullptr ? g_FxHooks.spriteFind(name.c_str()) : -1;
}

// One stored value as the member value of its type.
void StoredValue(RValue* out, int32_t type, double number, const std::string* text)
{
    // Only floats are stored as reals. A sampler reads text, which must then be non-null, and
    // ignores number; the other types ignore text and truncate, so 2.9 is stored as 2.
    if (type == FX_PARAM_FLOAT) {
        RValue_InitReal(out, number);
    } else {
        out->v32 = type == FX_PARAM_SAMPLER ? SpriteIndex(*text) : Real_TruncateToInt32(number);
        out->flags = 0;
        out->kind = VALUE_INT32;
    }
}

// The member: one value as itself, several as a new array.
void SetValues(OVObjectBase* host, const char* name, int32_t type, int32_t count, const double* numbers,
               const std::string* texts)
{
    // A parameter with no values gets no member at all, rather than an empty array. Readers of the
    // host must therefore expect a known parameter to be missing.
    if (host == nullptr || count < 1) return;
    RValue member;
    if (count == 1) {
        StoredValue(&member, type, numbers != nullptr ? numbers[0] : 0.0, texts);
    } else {
        RefArray* array = Array_Create();
        array->m_ownerTag = g_CurrentArrayOwner;
        // Growing to include index count - 1 makes count items: for three values, index 2 is
        // included and items 0 to 2 are filled below.
        Array_GrowToInclude(array, count - 1);
        for (int32_t i = 0; i < count; ++i)
            StoredValue(&array->m_pItems[i], type, numbers != nullptr ? numbers[i] : 0.0,
                        texts != nullptr ? &texts[i] : nullptr);
        member.arr = array;
        member.flags = 0;
        member.kind = VALUE_ARRAY;
    }
    OVObjectBase_SetMemberValue(host, name, &member, 0);
    // Gives up this function's own reference to the new array once the member has been set.
    RValue_Release(&member);
}

// A script-driven host: `new` of the script, which must be a constructor,
// with the manager's script context as other.
OVObjectBase* MakeScriptHost(const FX_Info* info)
{
    // Without the hook the lookup answers -1, the same as for an unknown script, and creation
    // fails.
    const int32_t script = g_FxHooks.scriptFind != nullptr ? g_FxHooks.scriptFind(info->shaderOrScript.c_str()) : -1;
    if (script < 0) return nullptr;
    HeldValue constructor;
    RValue_InitReal(constructor.get(), script);
    OVObjectBase* context = FX_GetScriptContext() != nullptr ? FX_GetScriptContext() : g_pGlobalObject;
    // Holds the result of the construction, which may be something other than an object; the check
    // below turns that into a null host.
    HeldValue made;
    F_JSNewQWLObject(*made.get(), reinterpret_cast<CInstance*>(context), reinterpret_cast<CInstance*>(context), 1,
                     constructor.get());
    if (RValue_Kind(made.get()) != VALUE_OBJECT || made.get()->obj == nullptr) return nullptr;
    return made.get()->obj;
}

// "@@Dispose@@" of a script effect: the struct's own "cleanup", when a method.
void ScriptHost_Dispose(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    FX_CallMethod(reinterpret_cast<OVObjectBase*>(self), "cleanup", 0, nullptr);
}

void ParameterObject_ToString(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitString(&result, "EffectParameterObject");
}

}  // namespace

bool FX_Create(const char* name, RValue* out)
{
    // Done before anything can fail, so every false return leaves the raw storage as a valid
    // undefined value.
    RValue_InitUndefined(out);
    FX_Info* info = FX_FindInfo(name);
    OVObjectBase* host = nullptr;
    if (info->kind == FX_KIND_FILTER) {
        const int32_t shader = Shader_Find(info->shaderOrScript.c_str());
        if (shader < 0) return false;
        host = new FilterHost(shader, info);
    } else if (info->kind == FX_KIND_EFFECT) {
        host = MakeScriptHost(info);
        if (host == nullptr) return false;
        // The scope covers the creation of the native function object, which is allocated while
        // the host is still being filled.
        GCContextScope filling(host);
        OVObjectBase_SetMemberObject(host, "@@Dispose@@", JS_CreateNativeFunction(ScriptHost_Dispose, 0, false), 0);
    } else {
        return false;
    }
    // Until the EffectInstance is stored in out, nothing in this function's result refers to the
    // host, yet more objects are allocated; the scope names the host as their context meanwhile.
    GCContextScope keepHost(host);
    auto* effect = new EffectInstance(host, info);
    RValue_InitObject(out, effect);
    FX_ApplyDefaults(out);
    RValue single{};
    // The value-initialised payload makes this integer 0, so a new filter works on the whole
    // target until a script sets the member. It is written after the defaults and so wins over a
    // parameter of the same name.
    single.kind = VALUE_INT32;
    OVObjectBase_SetMemberValue(host, "qwAffectsSingleLayerOnly", &single, 0);
    return true;
}

bool FX_IsEffect(const RValue* value)
{
    return value != nullptr && RValue_Kind(value) == VALUE_OBJECT && value->obj != nullptr &&
           value->obj->m_objectKind == OBJECT_KIND_EFFECT_INSTANCE;
}

OVObjectBase* FX_GetHostObject(const RValue* value)
{
    const EffectInstance* effect = EffectOf(value);
    return effect != nullptr ? effect->m_pHost : nullptr;
}

void FX_CallMethod(OVObjectBase* host, const char* method, int32_t argc, RValue* args)
{
    if (host == nullptr) return;
    RValue callee;
    if (!Object_FindMethodMember(host, method, &callee)) return;
    HeldValue result;
    // The host is both self and other for the call, and the held result is dropped when the
    // function returns.
    Method_CallValueEx(host, host, result.get(), &callee, argc, args);
}

void FX_ApplyDefaults(const RValue* value)
{
    EffectInstance* effect = EffectOf(value);
    if (effect == nullptr || effect->m_pHost == nullptr) return;
    for (const FX_Param& param : effect->m_pInfo->parameters) {
        // A parameter read from a description without a name cannot be a member, so it is passed
        // over.
        if (param.name.empty()) continue;
        if (param.type == FX_PARAM_SAMPLER) {
            SetValues(effect->m_pHost, param.name.c_str(), param.type,
                      static_cast<int32_t>(param.samplerDefaults.size()), nullptr, param.samplerDefaults.data());
        } else {
            SetValues(effect->m_pHost, param.name.c_str(), param.type, static_cast<int32_t>(param.defaults.size()),
                      param.defaults.data(), nullptr);
        }
    }
}

void FX_SetParameterRaw(const RValue* value, const char* name, int32_t type, int32_t count, const void* values)
{
    // Unlike FX_SetParameter, this does not check the name against the description, and the type
    // comes from the caller, not from the parameter.
    EffectInstance* effect = EffectOf(value);
    if (effect == nullptr || effect->m_pHost == nullptr || name == nullptr || values == nullptr || count < 1) return;
    // Every numeric type passes through double, which holds any 32-bit integer exactly. Bool bytes
    // 0 and 7, for instance, become 0.0 and 1.0 and end up as an array of the integers 0 and 1.
    std::vector<double> numbers(static_cast<size_t>(count), 0.0);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) {
        switch (type) {
        case FX_PARAM_FLOAT: numbers[i] = static_cast<const float*>(values)[i]; break;
        case FX_PARAM_INT: numbers[i] = static_cast<const int32_t*>(values)[i]; break;
        case FX_PARAM_BOOL: numbers[i] = static_cast<const uint8_t*>(values)[i] != 0 ? 1.0 : 0.0; break;
        case FX_PARAM_SAMPLER: {
            const char* text = static_cast<const char* const*>(values)[i];
            texts.emplace_back(text != nullptr ? text : "");
            break;
        }
        // An unknown type leaves before SetValues, so the member keeps its earlier value.
        default: return;
        }
    }
    SetValues(effect->m_pHost, name, type, count, numbers.data(), texts.empty() ? nullptr : texts.data());
}

void FX_GetParameterNames(const RValue* value, RValue* out)
{
    // Created before the value is checked, so a non-effect or an effect without parameters yields
    // an empty array, never uninitialised storage.
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    out->arr = array;
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    const EffectInstance* effect = EffectOf(value);
    if (effect == nullptr || effect->m_pInfo->parameters.empty()) return;
    const auto count = static_cast<int32_t>(effect->m_pInfo->parameters.size());
    Array_GrowToInclude(array, count - 1);
    for (int32_t i = 0; i < count; ++i)
        RValue_InitString(&array->m_pItems[i], effect->m_pInfo->parameters[i].name.c_str());
}

bool FX_GetParameter(const RValue* value, const char* name, RValue* out)
{
    const EffectInstance* effect = EffectOf(value);
    // Checking the description first keeps other host members, such as "qwAffectsSingleLayerOnly",
    // out of reach unless a parameter has that name. FX_GetMember is the unrestricted way in.
    if (FindParam(effect, name) == nullptr || effect->m_pHost == nullptr) return false;
    const RValue* member = OVObjectBase_FindMember(effect->m_pHost, name);
    if (member == nullptr) return false;
    RValue_CopyConstruct(out, member);
    return true;
}

void FX_GetParameters(const RValue* value, RValue* out)
{
    // The struct is built before the value is checked, so a non-effect gives an empty struct of
    // the same class.
    RValue_SetNewStruct(out);
    Struct_InitObject(out);
    OVObjectBase* made = out->obj;
    OVObjectBase_MakeNativeClass(made, &s_pParameterPrototype, "EffectParameterObject", "[[EffectParameterObject]]",
                                 nullptr, 0);
    // Adds the method once per prototype; later structs find it there.
    if (s_pParameterPrototype != nullptr && OVObjectBase_FindMember(s_pParameterPrototype, "toString") == nullptr)
        OVObjectBase_SetMemberObject(s_pParameterPrototype, "toString",
                                     JS_CreateNativeFunction(ParameterObject_ToString, 0, false), 0);
    const EffectInstance* effect = EffectOf(value);
    if (effect == nullptr || effect->m_pHost == nullptr) return;
    GCContextScope filling(made);
    for (const FX_Param& param : effect->m_pInfo->parameters) {
        const RValue* member = OVObjectBase_FindMember(effect->m_pHost, param.name.c_str());
        // Parameters without a host member are left out of the struct.
        if (member != nullptr) OVObjectBase_SetMemberValue(made, param.name.c_str(), member, 0);
    }
}

bool FX_SetParameter(const RValue* value, const char* name, const RValue* newValue)
{
    const EffectInstance* effect = EffectOf(value);
    if (FindParam(effect, name) == nullptr || effect->m_pHost == nullptr) return false;
    OVObjectBase_SetMemberValue(effect->m_pHost, name, newValue, 0);
    return true;
}

void FX_SetParameters(const RValue* value, OVObjectBase* values)
{
    const EffectInstance* effect = EffectOf(value);
    if (effect == nullptr || values == nullptr) return;
    // Walks the description, not the struct, so unknown names in the struct are ignored and
    // parameters it lacks keep their values.
    for (const FX_Param& param : effect->m_pInfo->parameters) {
        const RValue* given = OVObjectBase_FindMember(values, param.name.c_str());
        if (given != nullptr && RValue_Kind(given) != VALUE_UNSET) FX_SetParameter(value, param.name.c_str(), given);
    }
}

RValue* FX_GetMember(const RValue* value, const char* name)
{
    bool found = false;
    return FX_LookupMember(FX_GetHostObject(value), name, &found);
}

void FX_EffectsReset() { s_pParameterPrototype = nullptr; }

RValue* FX_LookupMember(OVObjectBase* object, const char* name, bool* found)
{
    // The pointer leads to the member inside the object, not to a copy, so writing through it
    // changes the object. An unset member counts as missing.
    RValue* member = object != nullptr && name != nullptr ? OVObjectBase_FindMember(object, name) : nullptr;
    *found = member != nullptr && RValue_Kind(member) != VALUE_UNSET;
    return *found ? member : nullptr;
}
