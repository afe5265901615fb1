// Values to JSON and back, over json-c object trees.
//
// Values JSON cannot carry travel as strings that the readers recognise:
// "@i64@<hex>$i64$" for a 64-bit integer a double cannot hold, "@@nan$$",
// "@@infinity$$" and "@@-infinity$$", and "@ref <type>(<name or index>)" for
// references. A map, list, array or struct met again inside its own
// conversion becomes null there.
#pragma once

#include <cstdint>
#include <string>

struct json_object;
struct RValue;

// The process-wide conversion settings. Each JSON built-in installs its own
// for the length of its call through JsonSettingsScope; outside them there
// is no replacer and no reviver and strings are decoded.
struct JsonSettings {
    const RValue* replacer = nullptr;  // called on each value before it is written
    const RValue* reviver = nullptr;   // called on each value after it is read
    bool keepStrings = false;          // leave every JSON string a plain string
};

// Installs settings and puts the previous ones back when the scope ends,
// also when it ends through a thrown runtime error.
class JsonSettingsScope {
public:
    explicit JsonSettingsScope(const JsonSettings& settings);
    ~JsonSettingsScope();
    JsonSettingsScope(const JsonSettingsScope&) = delete;
    JsonSettingsScope& operator=(const JsonSettingsScope&) = delete;

private:
    JsonSettings m_saved;
};

// A new json-c object for the value (null stands for JSON null); key is the
// member name or element position the replacer is told, null for none.
// Holds "DsMutex" while it works.
json_object* JSON_FromRValue(const char* key, const RValue* value);
// The value of a json-c object, written into raw storage; key as above, for
// the reviver.
void JSON_ToRValue(RValue* result, const char* key, json_object* object);
// A JSON string's value: the special encodings decoded (unless the settings
// keep strings), any other text a plain string. Raw storage.
void JSON_StringToRValue(RValue* result, const char* text, int32_t length, bool keepStrings);
// An "@ref " text back into a reference; undefined unless the reference is
// valid now. Raw storage.
void JSON_DecodeRef(RValue* result, const char* text);

// Parses text; null on failure, with the tokener's description kept as the
// last error text. The caller releases the tree (json_object_put).
json_object* JSON_ParseText(const char* text);
// The description of the most recent parse failure ("" before the first).
const char* JSON_LastErrorText();
void JSON_SetLastErrorText(const char* text);

// Whether a value can be called as a replacer or a reviver.
bool JSON_IsCallable(const RValue* value);

// Settings and the last error text as a fresh process has them.
void JSON_ResetState();
