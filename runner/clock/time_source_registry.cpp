// The roots, the registry and the per-step entry points.
#include <unordered_map>

#include "runner/clock/time_source_tree.h"
#include "runner/clock/time_sources.h"
#include "runner/core/console.h"
#include "runner/lang/ref_validity_hooks.h"

namespace time_source_registry {

// Owns the three root time sources and the map from id to source, and through them creates, finds,
// counts and destroys the rest of the tree. The roots are built on first use. Sources created
// under a registered parent enter the map, while delayed calls hang under the call root and are
// found by walking it. The map owns nothing: a source belongs to its parent's child list.
struct Roots {
    CTimeSource* global = nullptr;
    CStatefulTimeSource* game = nullptr;
    CTimeSource* call = nullptr;
};
Roots s_roots;
std::unordered_map<uint32_t, CTimeSource*> s_registry;

void DebugPrint(const char* format, int32_t id)
{
    if (g_DebugConsole != nullptr) g_DebugConsole->Output(format, id);
}

// A non-null global root means that all three exist. Ids 0 to 2 belong to the roots, so the
// counter is set to 3 for the first source made after them.
Roots& EnsureRoots()
{
    if (s_roots.global != nullptr) return s_roots;
    s_roots.global = new CTimeSource(TS_TYPE_STATELESS, 0);
    s_roots.game = new CStatefulTimeSource(TS_TYPE_STATEFUL, 1);
    s_roots.game->m_state = TS_STATE_ACTIVE;
    // The call root is not put into the map: a lookup of id 2 finds nothing, so it cannot be named
    // as a parent in TimeSource_Create.
    s_roots.call = new CTimeSource(TS_TYPE_STATELESS, 2);
    TimeSource_NextId() = 3;
    s_registry[0] = s_roots.global;
    s_registry[1] = s_roots.game;
    return s_roots;
}

void Unregister(CTimeSource* source)
{
    auto it = s_registry.find(source->m_id);
    if (it != s_registry.end() && it->second == source) s_registry.erase(it);
    for (CTimeSource* child : source->m_children) Unregister(child);
}

void DestroyNow(CTimeSource* source)
{
    CTimeSource* parent = source->GetParent();
    if (parent != source) parent->DestroyChild(source);
}

// Time-source references are valid while their id is registered.
[[maybe_unused]] const bool s_refsHooked = (g_RefValidityHooks.timeSourceExists = TimeSource_Exists, true);

}  // namespace time_source_registry

using namespace time_source_registry;

bool TimeSource_Exists(int32_t id) { return TimeSource_Get(id) != nullptr; }

CTimeSource* TimeSource_Get(int32_t id)
{
    EnsureRoots();
    auto it = s_registry.find(static_cast<uint32_t>(id));
    return it == s_registry.end() ? nullptr : it->second;
}

// The 2 stands for the global and game roots. With 5 map entries and 2 delayed calls the count is
// 5 - 2 + 2 = 5; a call marked for removal counts until the update takes it out.
int32_t TimeSource_Count()
{
    if (s_roots.global == nullptr) return 0;
    return static_cast<int32_t>(s_registry.size()) - 2 + static_cast<int32_t>(s_roots.call->m_children.size());
}

CTimeSource* TimeSource_GetBuiltInRoot(int32_t which)
{
    Roots& roots = EnsureRoots();
    switch (which) {
    case 0: return roots.global;
    case 1: return roots.call;
    case 2: return roots.game;
    default: return nullptr;
    }
}

void TimeSource_Accumulate(CTimeSource* root, int64_t microseconds) { root->Tick(microseconds); }

int32_t TimeSource_Create(int32_t parentId, const TimeSourceSettings& settings)
{
    CTimeSource* parent = TimeSource_Get(parentId);
    if (parent == nullptr) {
        TimeSource_ReportMissing(parentId);
        return -1;
    }
    // The constructor already takes an id, so a rejected configuration uses one up: if 5 fails,
    // the next source gets 6. The guard deletes the source on that path.
    auto* source = new CConfigurableTimeSource(parent);
    struct Guard {
        CConfigurableTimeSource* source;
        ~Guard() { delete source; }
    } guard{source};
    if (!source->Configure(settings)) {
        DebugPrint("Error: Failed to create the time source\n", 0);
        return -1;
    }
    guard.source = nullptr;
    parent->m_children.push_back(source);
    s_registry[source->m_id] = source;
    return static_cast<int32_t>(source->m_id);
}

int32_t TimeSource_CreateCall(double period, int32_t units, const RValue* callback, bool repeat)
{
    Roots& roots = EnsureRoots();
    auto* source = new CSelfDestructingTimeSource(roots.call);
    struct Guard {
        CConfigurableTimeSource* source;
        ~Guard() { delete source; }
    } guard{source};
    TimeSourceSettings settings;
    settings.period = period;
    settings.units = units;
    settings.callback = callback;
    // -1 never counts down to zero, so a repeating call goes on until cancelled; 1 reaches zero on
    // the first fire, which marks the source for removal.
    settings.repetitions = repeat ? -1 : 1;
    settings.expiry = TS_EXPIRY_AFTER;
    if (!source->Configure(settings)) {
        DebugPrint("Error: Failed to create the time source\n", 0);
        return -1;
    }
    guard.source = nullptr;
    // Set after Configure, which puts the state back to initial.
    source->m_state = TS_STATE_ACTIVE;
    roots.call->m_children.push_back(source);
    return static_cast<int32_t>(source->m_id);
}

void TimeSource_Destroy(CTimeSource* source, bool wholeTree)
{
    if (wholeTree) {
        // Ids leave the map while the child lists are still intact, and a callback running in the
        // subtree can no longer look them up.
        Unregister(source);
        if (source->FindExecuting() != nullptr)
            source->MarkForDestroy(true);
        else
            DestroyNow(source);
        return;
    }
    auto it = s_registry.find(source->m_id);
    if (it != s_registry.end() && it->second == source) s_registry.erase(it);
    const bool executing = source->IsConfigurable() && static_cast<CConfigurableTimeSource*>(source)->m_executing;
    if (executing)
        source->MarkForDestroy(false);
    else
        DestroyNow(source);
}

void TimeSource_CancelCall(int32_t id)
{
    Roots& roots = EnsureRoots();
    // The search starts at the call root itself, so id 2 finds it and the configurable test below
    // turns it away.
    CTimeSource* source = TimeSource_FindById(roots.call, static_cast<uint32_t>(id));
    if (source == nullptr) {
        TimeSource_ReportMissing(id);
        return;
    }
    if (!source->IsConfigurable()) {
        DebugPrint("Error: Cannot destroy a built-in time source\n", 0);
        return;
    }
    TimeSource_Destroy(source, false);
}

void TimeSource_ReportMissing(int32_t id)
{
    DebugPrint("Error: Index %d does not correspond to an existing time source\n", id);
}

void TimeSource_Shutdown()
{
    s_registry.clear();
    delete s_roots.global;
    delete s_roots.game;
    delete s_roots.call;
    s_roots = Roots{};
}
