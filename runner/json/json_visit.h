// The structures a conversion is inside of, so that one met again inside
// itself is written as null instead of followed forever.
#pragma once

#include <cstdint>
#include <json-c/json.h>
#include <memory>

#include "runner/core/value/visited_set.h"

// Marks a structure as being converted for the life of a scope.
class JsonVisitScope {
public:
    explicit JsonVisitScope(const void* key) : m_key(VisitedSet_KeyOf(key)), m_position(VisitedSet_Insert(m_key)) {}
    ~JsonVisitScope() { VisitedSet_Remove(m_position, m_key); }
    JsonVisitScope(const JsonVisitScope&) = delete;
    JsonVisitScope& operator=(const JsonVisitScope&) = delete;

private:
    uint64_t m_key;
    int32_t m_position;
};

inline bool Json_Visiting(const void* key) { return VisitedSet_Contains(VisitedSet_KeyOf(key)); }

// A json-c tree under construction, released if a replacer's or reviver's
// runtime error unwinds past it.
struct JsonTreeRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonTreeHolder = std::unique_ptr<json_object, JsonTreeRelease>;
