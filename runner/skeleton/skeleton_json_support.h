// What the skeleton JSON reader's files share: typed member reads over
// json-c objects that record the first error they meet.
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <string>

#include "runner/skeleton/skeleton_types.h"

struct SkelJsonContext {
    std::string* error;

    // False after recording `what` (the first failure only).
    bool Fail(const std::string& what)
    {
        if (error->empty()) *error = what;
        return false;
    }
};

json_object* SkelJson_Member(json_object* object, const char* key);
float SkelJson_Float(json_object* object, const char* key, float fallback);
int32_t SkelJson_Int(json_object* object, const char* key, int32_t fallback);
bool SkelJson_Bool(json_object* object, const char* key, bool fallback);
// Null when absent or not a string.
const char* SkelJson_String(json_object* object, const char* key);
// "rrggbbaa" or "rrggbb" (alpha 1); false for anything else.
bool SkelJson_ParseColor(const char* text, SkelColor* color);

class SkelSkeletonData;
// Reads the "animations" member into the data; false after an error.
bool SkelJson_ReadAnimations(json_object* animations, SkelSkeletonData& data, SkelJsonContext& context);
// Reads the "ik", "transform" and "path" members (the root's) into the
// data's constraints, in the order they are applied; false after an error.
bool SkelJson_ReadConstraints(json_object* root, SkelSkeletonData& data, SkelJsonContext& context);
