/*
 * Gives the skeleton readers typed access to JSON members and parses hex colours. The typed
 * getters all look a member up through SkelJson_Member and check its type, so a missing member and
 * one of the wrong type both give the fallback, or null for strings. None of them records an
 * error; a caller that requires a value must test for it.
 */
#include "runner/skeleton/skeleton_json_support.h"

#include <cstring>

json_object* SkelJson_Member(json_object* object, const char* key)
{
    json_object* member = nullptr;
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return nullptr;
    // A member set to JSON null also comes back as a null pointer, so callers see it as missing.
    return json_object_object_get_ex(object, key, &member) ? member : nullptr;
}

float SkelJson_Float(json_object* object, const char* key, float fallback)
{
    json_object* member = SkelJson_Member(object, key);
    if (member == nullptr || !(json_object_is_type(member, json_type_double) || json_object_is_type(member, json_type_int)))
        return fallback;
    return static_cast<float>(json_object_get_double(member));
}

int32_t SkelJson_Int(json_object* object, const char* key, int32_t fallback)
{
    json_object* member = SkelJson_Member(object, key);
    if (member == nullptr || !(json_object_is_type(member, json_type_double) || json_object_is_type(member, json_type_int)))
        return fallback;
    // A fractional number is cut towards zero: 2.7 gives 2.
    return json_object_get_int(member);
}

bool SkelJson_Bool(json_object* object, const char* key, bool fallback)
{
    json_object* member = SkelJson_Member(object, key);
    return member != nullptr && json_object_is_type(member, json_type_boolean) ? json_object_get_boolean(member) != 0
                                                                              : fallback;
}

// The text belongs to the JSON object and lasts only as long as it does, so callers copy what they
// keep.
const char* SkelJson_String(json_object* object, const char* key)
{
    json_object* member = SkelJson_Member(object, key);
    return member != nullptr && json_object_is_type(member, json_type_string) ? json_object_get_string(member)
                                                                             : nullptr;
}

bool SkelJson_ParseColor(const char* text, SkelColor* color)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length != 6 && length != 8) return false;
    // Alpha stays 1 when only six digits are given: "ff8000" becomes 1, 128/255, 0 and 1.
    float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < length / 2; ++i) {
        int32_t value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[i * 2 + k];
            const int32_t digit = c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        parts[i] = static_cast<float>(value) / 255.0f;
    }
    // Reached only when every digit was valid, so a failed parse leaves *color untouched.
    color->Set(parts[0], parts[1], parts[2], parts[3]);
    return true;
}
