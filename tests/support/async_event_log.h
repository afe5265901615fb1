// Records the asynchronous events the walk raises, with a copy of each
// event's map as text, through the room-event hook every dispatch calls
// first (no room or instance needed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/room/layer/layer_element_hooks.h"

namespace test_support {

// A string as its text, a number as "12" or "0.5".
inline std::string ValueText(const RValue* value)
{
    if (RValue_Kind(value) == VALUE_STRING) return value->str != nullptr ? value->str->m_pText : "";
    const double number = RValue_ToReal(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// A map's pairs as text; empty for a missing map.
inline std::map<std::string, std::string> MapText(int32_t index)
{
    std::map<std::string, std::string> pairs;
    if (const CDS_Map* map = DsMap_Get(index); map != nullptr)
        map->ForEach([&](const DsMapEntry& entry) { pairs[ValueText(&entry.key)] = ValueText(&entry.value); });
    return pairs;
}

struct SeenEvent {
    int32_t subtype;
    int32_t map;
    std::map<std::string, std::string> pairs;

    const std::string& operator[](const char* key) const
    {
        static const std::string kMissing = "<missing>";
        auto found = pairs.find(key);
        return found != pairs.end() ? found->second : kMissing;
    }
};

inline std::vector<SeenEvent> g_SeenEvents;

// Installs the recorder for the life of the object.
class AsyncEventLog {
public:
    AsyncEventLog()
    {
        g_SeenEvents.clear();
        m_saved = g_LayerElementHooks.performRoomEvent;
        g_LayerElementHooks.performRoomEvent = [](CRoom*, int32_t, int32_t subtype) {
            g_SeenEvents.push_back({subtype, g_AsyncEventCurrentMap, MapText(g_AsyncEventCurrentMap)});
        };
    }
    ~AsyncEventLog()
    {
        g_LayerElementHooks.performRoomEvent = m_saved;
        g_SeenEvents.clear();
    }
    AsyncEventLog(const AsyncEventLog&) = delete;
    AsyncEventLog& operator=(const AsyncEventLog&) = delete;

    const std::vector<SeenEvent>& Seen() const { return g_SeenEvents; }

private:
    void (*m_saved)(CRoom*, int32_t, int32_t) = nullptr;
};

}  // namespace test_support
