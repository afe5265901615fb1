/*
 * Converts between script values and JSON text, with a json-c tree as the step between. Stringify
 * and parse install a JsonSettingsScope before converting, which carries the replacer, the reviver
 * and the string option; encode and decode work on ds maps instead. Each tree is held by a
 * JsonTree, so early returns drop its reference too.
 */
#include "runner/json/json_builtins.h"

#include <json-c/json.h>
#include <memory>
#include <string>

#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/json/json_convert.h"
#include "runner/json/json_ds.h"
#include "runner/script/argument_getters.h"

namespace {

// json-c counts references: the put gives up this one, and the tree is freed when none are left.
struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonTree = std::unique_ptr<json_object, JsonRelease>;

int WriterFlags(int32_t argc, const RValue* args)
{
    return argc > 1 && Arg_GetBool(args, 1) ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN;
}

const char* TextOf(const RValue* value)
{
    return RValue_Kind(value) == VALUE_STRING && value->str != nullptr ? value->str->Text() : nullptr;
}

}  // namespace

void F_JsonStringify(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        Error_Show("json_stringify expects a parameter");
        return;
    }
    JsonSettings settings;
    settings.replacer = argc > 2 ? &args[2] : nullptr;
    const int flags = WriterFlags(argc, args);
    JsonSettingsScope installed(settings);
    const JsonTree tree(JSON_FromRValue(nullptr, &args[0]));
    // The text belongs to the tree, so the result is set while the tree still lives. A null tree
    // is written as "null".
    RValue_InitString(&result, json_object_to_json_string_ext(tree.get(), flags));
}

void F_JsonParse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("json_parse : expects a string argument");
        return;
    }
    JsonSettings settings;
    // Passing undefined skips the reviver, so a script can give the third argument alone.
    if (argc > 1 && RValue_Kind(&args[1]) != VALUE_UNDEFINED) settings.reviver = &args[1];
    settings.keepStrings = argc > 2 && Arg_GetBool(args, 2);
    JsonSettingsScope installed(settings);
    const char* text = TextOf(&args[0]);
    if (text == nullptr) return;
    json_tokener_error error = json_tokener_success;
    // The error code is needed because the text "null" also yields a null tree, though it parses
    // without error.
    const JsonTree tree(json_tokener_parse_verbose(text, &error));
    if (error != json_tokener_success) {
        JSON_SetLastErrorText(json_tokener_error_desc(error));
        Error_Show("JSON parse error : %s", json_tokener_error_desc(error));
        return;
    }
    if (tree != nullptr) JSON_ToRValue(&result, "", tree.get());
}

void F_JsonEncode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Set first, so that a missing argument or an unknown map gives an empty string.
    RValue_InitString(&result, "");
    if (argc < 1) return;
    const int32_t index = Arg_GetInt32(args, 0);
    // Held to the end of the function, because the map is used in place while its tree is built.
    DsLockScope lock;
    const CDS_Map* map = DsMap_Slot(index);
    if (map == nullptr) return;
    const int flags = WriterFlags(argc, args);
    const JsonTree tree(DsMap_ToJsonObject(map));
    // Drops the empty string set at the start before the result is initialised again.
    RValue_Release(&result);
    RValue_InitString(&result, json_object_to_json_string_ext(tree.get(), flags));
}

void F_JsonDecode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const char* text = TextOf(&args[0]);
    if (text == nullptr) {
        Arg_GetReal(args, 0);
        RValue_InitRefTyped(&result, REFTYPE_DS_MAP, -1);
        return;
    }
    JsonTree tree(json_tokener_parse(text));
    // A null tree means either text that does not parse or the text "null"; both are kept as a
    // string. So [1,2] becomes {"default":[1,2]}, and abc becomes {"default":"abc"}.
    if (tree == nullptr || !json_object_is_type(tree.get(), json_type_object)) {
        // What is not a JSON object goes whole under "default".
        JsonTree wrapper(json_object_new_object());
        // Ownership leaves the JsonTree here because a successful add makes the wrapper the
        // member's owner; a failed add does not take it.
        json_object* member = tree != nullptr ? tree.release() : json_object_new_string(text);
        if (wrapper == nullptr || json_object_object_add(wrapper.get(), "default", member) != 0) {
            if (wrapper != nullptr) json_object_put(member);
            RValue_InitRefTyped(&result, REFTYPE_DS_MAP, -1);
            return;
        }
        tree = std::move(wrapper);
    }
    RValue_InitRefTyped(&result, REFTYPE_DS_MAP, DsMap_FromJsonObject(tree.get()));
}
