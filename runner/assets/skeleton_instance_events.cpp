// Animation lengths and events of a skeleton record: durations and frame
// counts by name, the frames of an animation's events, and the listener that
// hands each passed event to the instance as Other event 59 with event_data.
#include <cstdint>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_timeline.h"

// Turns events passed by the animation state into Other events on the current instance, and
// answers questions about animation lengths and event times by name. The listener takes the
// instance from `CurrentSkeletonInstance`, so that must be set while a state is being stepped, or
// the event is dropped. The details travel in a ds_map that lives only for the run of the event.
// The queries read just the skeleton data, and an unknown name gives a console warning with a zero
// or empty result.
void Skeleton_AnimationListener(SkelAnimationState*, int32_t type, SkelTrackEntry* entry, const SkelEvent* event)
{
    if (type != SKEL_STATE_EVENT || event == nullptr || event->data == nullptr) return;
    CInstance* instance = CurrentSkeletonInstance;
    if (instance == nullptr) return;
    const std::string& own = event->stringValue;
    // The event's own string wins; when it is empty, the one from the event's definition is used.
    const char* text = !own.empty() ? own.c_str() : event->data->stringValue.c_str();
    const int32_t map = DsMap_CreateFromPairs(5, "name", 0.0, event->data->name.c_str(), "track",
                                              static_cast<double>(entry != nullptr ? entry->trackIndex : 0), nullptr,
                                              "integer", static_cast<double>(event->intValue), nullptr, "float",
                                              static_cast<double>(event->floatValue), nullptr, "string", 0.0, text);
    const SkeletonInstanceHooks& hooks = Skeleton_InstanceHooks();
    if (hooks.performOther != nullptr) hooks.performOther(instance, 59, map);
    // The map is destroyed whether or not a hook ran, so its id must not be kept beyond the event.
    if (map >= 0) DsMap_DestroyIndex(map);
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const SkelAnimation* animation = data != nullptr ? data->FindAnimation(name) : nullptr;
    if (animation == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name);
        return 0.0f;
    }
    return animation->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    const SkelAnimation* animation = data != nullptr ? data->FindAnimation(name) : nullptr;
    if (animation == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name);
        return 0;
    }
    // The game speed is cut to a whole number first, and adding 0.5 then rounds the product. At
    // speed 59.94 an animation of 1.25 seconds gives 59 * 1.25 + 0.5 = 74.25, so 74 frames.
    const auto speed = static_cast<float>(Real_TruncateToInt32(Skeleton_GameSpeed()));
    return Real_TruncateToInt32(speed * animation->duration + 0.5f);
}

std::vector<float> CSkeletonInstance::GetEventFrames(const char* animationName, const char* eventName) const
{
    std::vector<float> frames;
    const SkelAnimation* animation = data != nullptr ? data->FindAnimation(animationName) : nullptr;
    if (animation == nullptr) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", animationName);
        return frames;
    }
    if (animation->timelines.empty()) {
        g_DebugConsole->Output("WARNING: Animation \"%s\" has no timelines\n", animationName);
        return frames;
    }
    const SkelEventTimeline* events = animation->Events();
    if (events == nullptr || events->events.empty()) {
        g_DebugConsole->Output("WARNING: Could not find any events in animation \"%s\"\n", animationName);
        return frames;
    }
    // The speed is used uncut here, and the results can be fractional: an event at 0.25 seconds at
    // speed 30 falls on frame 7.5. Repeated events of the same name each add an entry, in timeline
    // order.
    const float speed = Skeleton_GameSpeed();
    for (const SkelEvent& event : events->events)
        if (event.data != nullptr && event.data->name == eventName) frames.push_back(speed * event.time);
    if (frames.empty())
        g_DebugConsole->Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", eventName,
                               animationName);
    return frames;
}
