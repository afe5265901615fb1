/*
 * Runs the timer tree: time passes down from a root, due sources fire their callbacks, and
 * finished or destroyed ones are taken out. TimeSource_TickChildren has to hand down the time
 * before TimeSource_UpdateTree compares elapsed time with the period. A callback may change the
 * tree, so the update walks a copy of each child list, and a source whose callback runs is marked
 * and removed later. Holder objects, registered as collector roots, keep callbacks and arguments
 * alive.
 */
#include "runner/clock/time_source_tree.h"

#include <algorithm>
#include <cmath>

#include "runner/core/array/array_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/calls.h"

namespace time_source_tree {

uint32_t s_nextId = 0;
// Counts the deletions, so that a walk knows when its copy may hold a
// source that is gone.
uint64_t s_deletions = 0;

// The largest period a source keeps, in microseconds or steps.
constexpr int64_t kPeriodLimit = 0x7FFFFFFFFFFFFC00;

void DebugPrint(const char* text)
{
    if (g_DebugConsole != nullptr) g_DebugConsole->Output("%s", text);
}

// Gives microseconds for seconds and whole steps for frames, never below 1: 0.5 seconds gives
// 500000, 2.7 frames gives 2, and 0 gives 1 in either unit. Advance divides by this value, so it
// must not be zero.
int64_t StoredPeriod(double period, uint32_t units)
{
    // NaN would pass through std::max unchanged and has no defined conversion to an integer.
    if (std::isnan(period)) return 1;
    const double scaled = units == TS_UNITS_FRAMES ? std::max(period, 1.0) : std::max(period, 1e-6) * 1e6;
    // Compared as a double before the cast, since a value beyond the int64_t range, infinity
    // included, must not be converted. The limit is the largest double below 2^63.
    if (scaled >= static_cast<double>(kPeriodLimit)) return kPeriodLimit;
    return std::max<int64_t>(static_cast<int64_t>(scaled), 1);
}

template <typename Visit>
void ForSubtree(CTimeSource* source, const Visit& visit)
{
    visit(source);
    for (CTimeSource* child : source->m_children) ForSubtree(child, visit);
}

// Sources in another state are left alone: pausing a parent keeps a stopped child stopped, and
// resuming it wakes each paused descendant, including one paused on its own before.
void SetSubtreeState(CTimeSource* source, uint32_t from, uint32_t to)
{
    ForSubtree(source, [&](CTimeSource* s) {
        if (!s->IsStateful()) return;
        auto* stateful = static_cast<CStatefulTimeSource*>(s);
        if (stateful->m_state == from) stateful->m_state = to;
    });
}

void SetDescendantsState(CTimeSource* source, uint32_t state)
{
    for (CTimeSource* child : source->m_children)
        ForSubtree(child, [&](CTimeSource* s) {
            if (s->IsStateful()) static_cast<CStatefulTimeSource*>(s)->m_state = state;
        });
}

// Children copied for the update's walks, one segment per level.
std::vector<CTimeSource*> s_walk;
int32_t s_walkDepth = 0;

// The destructor also runs when an error unwinds the walk, so the next outermost update sees depth
// 0 and clears the leftovers.
struct WalkLevel {
    WalkLevel() { ++s_walkDepth; }
    ~WalkLevel() { --s_walkDepth; }
    WalkLevel(const WalkLevel&) = delete;
    WalkLevel& operator=(const WalkLevel&) = delete;
};

// Compares the pointer without following it, so it may be asked about a child that is already
// deleted.
bool IsChildOf(CTimeSource* parent, CTimeSource* child)
{
    return std::find(parent->m_children.begin(), parent->m_children.end(), child) != parent->m_children.end();
}

void RemoveIfMarked(CTimeSource* parent, CTimeSource* child)
{
    if (child->IsConfigurable() && static_cast<CConfigurableTimeSource*>(child)->m_markedForDestroy)
        parent->DestroyChild(child);
}

}  // namespace time_source_tree

using namespace time_source_tree;

uint32_t& TimeSource_NextId() { return s_nextId; }

CTimeSource::~CTimeSource()
{
    for (CTimeSource* child : m_children) delete child;
    m_children.clear();
    ++s_deletions;
}

void CTimeSource::DestroyChild(CTimeSource* child)
{
    if (child == this) {
        std::vector<CTimeSource*> children;
        children.swap(m_children);
        for (CTimeSource* c : children) delete c;
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    delete child;
}

CTimeSource* CTimeSource::FindExecuting()
{
    for (CTimeSource* child : m_children)
        if (CTimeSource* found = child->FindExecuting()) return found;
    return nullptr;
}

void CTimeSource::MarkForDestroy(bool recursive)
{
    if (!recursive) return;
    for (CTimeSource* child : m_children) child->MarkForDestroy(true);
}

void CStatefulTimeSource::Start()
{
    m_state = TS_STATE_ACTIVE;
    SetDescendantsState(this, TS_STATE_ACTIVE);
}

TSCallback_GCProxy::TSCallback_GCProxy(CConfigurableTimeSource* source)
    : OVObjectBase(0, VALUE_UNSET), m_pSource(source)
{
    m_objectKind = OBJECT_KIND_CONTAINER;
    OVObjectBase_Register(this);
}

bool TSCallback_GCProxy::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pSource != nullptr) m_pSource->MarkCallbackValues(this);
    return true;
}

void TSCallback_GCProxy::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void TSCallback_GCProxy::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

CConfigurableTimeSource::CConfigurableTimeSource(CTimeSource* parent, uint32_t type)
    : CStatefulTimeSource(type, s_nextId++), m_parent(parent)
{
    RValue_InitUnset(&m_callback);
    RValue_InitUnset(&m_retiredCallback);
}

CConfigurableTimeSource::~CConfigurableTimeSource()
{
    ReleaseCallback();
    ReleaseRetired();
}

// The holder is detached and dropped as a collector root but not deleted here; that happens in its
// Free or ThreadFree. The pointer list is cleared before the arguments it points into.
void CConfigurableTimeSource::ReleaseCallback()
{
    if (m_pCallbackHolder != nullptr) {
        m_pCallbackHolder->m_pSource = nullptr;
        GC_RemoveRoot(m_pCallbackHolder);
        m_pCallbackHolder = nullptr;
    }
    RValue_Release(&m_callback);
    RValue_InitUnset(&m_callback);
    m_argumentPointers.clear();
    for (RValue& argument : m_arguments) RValue_Release(&argument);
    m_arguments.clear();
}

void CConfigurableTimeSource::ReleaseRetired()
{
    if (!m_hasRetired) return;
    m_hasRetired = false;
    if (m_pRetiredHolder != nullptr) {
        m_pRetiredHolder->m_pSource = nullptr;
        GC_RemoveRoot(m_pRetiredHolder);
        m_pRetiredHolder = nullptr;
    }
    RValue_Release(&m_retiredCallback);
    m_retiredPointers.clear();
    for (RValue& argument : m_retiredArguments) RValue_Release(&argument);
    m_retiredArguments.clear();
}

// Either holder marks both sets, because a running call may still use the retired one while the
// new one is in place.
void CConfigurableTimeSource::MarkCallbackValues(OVObjectBase* container) const
{
    GC_MarkValue(&m_callback, container);
    for (const RValue& argument : m_arguments) GC_MarkValue(&argument, container);
    if (!m_hasRetired) return;
    GC_MarkValue(&m_retiredCallback, container);
    for (const RValue& argument : m_retiredArguments) GC_MarkValue(&argument, container);
}

void CConfigurableTimeSource::DestroyChild(CTimeSource* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    delete child;
}

// The delta overwrites m_pending here instead of adding up, because the nearest-expiry test needs
// the last one. Frame sources count one per tick whatever the delta. Children are ticked even when
// this source is paused; their own state decides whether they count.
void CConfigurableTimeSource::Tick(int64_t microseconds)
{
    m_pending = microseconds;
    if (m_state == TS_STATE_ACTIVE) m_elapsed += m_units == TS_UNITS_FRAMES ? 1 : microseconds;
    for (CTimeSource* child : m_children) child->Tick(microseconds);
}

CTimeSource* CConfigurableTimeSource::FindExecuting() { return m_executing ? this : CTimeSource::FindExecuting(); }

void CConfigurableTimeSource::MarkForDestroy(bool recursive)
{
    m_markedForDestroy = true;
    CTimeSource::MarkForDestroy(recursive);
}

// Only a source with no repetitions left begins afresh, with a full count and no elapsed time. One
// that was paused goes on from its elapsed time, and the completed count is kept in both cases.
void CConfigurableTimeSource::Start()
{
    if (m_repetitionsRemaining == 0) {
        m_repetitionsRemaining = m_repetitions;
        m_elapsed = 0;
    }
    CStatefulTimeSource::Start();
}

// All checks come before the first write, so a rejected call leaves the former settings and the
// current state untouched. Period warnings do not reject; StoredPeriod does the clipping.
bool CConfigurableTimeSource::Configure(const TimeSourceSettings& settings)
{
    if (settings.units != TS_UNITS_SECONDS && settings.units != TS_UNITS_FRAMES) {
        Error_Show("Illegal time source unit type: %d", settings.units);
        DebugPrint("Error: Time source units were invalid and so the period could not be validated.\n");
        Error_Show("Illegal time source unit type: %d", settings.units);
        return false;
    }
    if (settings.units == TS_UNITS_SECONDS && settings.period < 1e-6)
        DebugPrint("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    else if (settings.units == TS_UNITS_FRAMES && settings.period < 1.0)
        DebugPrint("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
    else if (settings.units == TS_UNITS_FRAMES && settings.period != std::trunc(settings.period))
        DebugPrint("Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    if (settings.callback == nullptr || !Value_IsCallable(settings.callback)) {
        Error_Show("Time source callback must be a method or function");
        return false;
    }
    if (settings.arguments != nullptr && !RValue_HoldsArrayRecord(settings.arguments)) {
        Error_Show("Time source callback arguments must be an array");
        return false;
    }
    if (settings.repetitions != -1 && settings.repetitions < 1) {
        Error_Show("Illegal time source repetition value: %d", static_cast<int32_t>(settings.repetitions));
        return false;
    }
    if (settings.expiry != TS_EXPIRY_NEAREST && settings.expiry != TS_EXPIRY_AFTER) {
        Error_Show("Illegal time source expiry type: %d", settings.expiry);
        return false;
    }

    const auto units = static_cast<uint32_t>(settings.units);
    m_period = StoredPeriod(settings.period, units);
    m_units = units;
    m_repetitions = settings.repetitions;
    m_expiry = static_cast<uint32_t>(settings.expiry);

    // The new values are copied before the old ones go: they may be the same.
    RValue callback;
    RValue_CopyConstruct(&callback, settings.callback);
    std::vector<RValue> arguments;
    if (settings.arguments != nullptr) {
        RefArray* array = settings.arguments->arr;
        const int32_t count = RefArray_Length(array);
        arguments.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) RValue_CopyConstruct(&arguments[i], RefArray_Element(array, i));
    }
    // The first reconfigure during a call sets the current values aside. A second one in the same
    // call goes to the else branch, as the values it replaces were never handed to a call.
    if (m_callRunning && !m_hasRetired) {
        // Moved whole: the running call's pointers stay valid.
        m_hasRetired = true;
        m_pRetiredHolder = m_pCallbackHolder;
        m_pCallbackHolder = nullptr;
        m_retiredCallback = m_callback;
        RValue_InitUnset(&m_callback);
        m_retiredArguments = std::move(m_arguments);
        m_retiredPointers = std::move(m_argumentPointers);
        m_arguments.clear();
        m_argumentPointers.clear();
    } else {
        ReleaseCallback();
    }
    m_callback = callback;
    m_arguments = std::move(arguments);
    // Taken only now that the values sit in their final buffer; adding to m_arguments later could
    // leave these pointers dangling.
    for (RValue& argument : m_arguments) m_argumentPointers.push_back(&argument);
    const bool isMethod =
        RValue_Kind(&m_callback) == VALUE_OBJECT && m_callback.obj != nullptr && OVObjectBase_IsMethod(m_callback.obj);
    if (isMethod || !m_arguments.empty()) {
        m_pCallbackHolder = new TSCallback_GCProxy(this);
        GC_AddRoot(m_pCallbackHolder);
    }

    m_state = TS_STATE_INITIAL;
    SetDescendantsState(this, TS_STATE_INITIAL);
    m_elapsed = 0;
    m_repetitionsRemaining = m_repetitions;
    m_repetitionsCompleted = 0;
    return true;
}

double CConfigurableTimeSource::PeriodInUnits() const
{
    return m_units == TS_UNITS_SECONDS ? static_cast<double>(m_period) / 1e6 : static_cast<double>(m_period);
}

// Never negative, but it can exceed the period: an early fire leaves, say, -4000 elapsed, so a 1
// second source reports 1.004.
double CConfigurableTimeSource::TimeRemainingInUnits() const
{
    const double remaining = static_cast<double>(std::max<int64_t>(m_period - m_elapsed, 0));
    return m_units == TS_UNITS_SECONDS ? remaining / 1e6 : remaining;
}

bool CConfigurableTimeSource::Advance()
{
    ++m_repetitionsCompleted;
    // An endless source stays at -1, so the test below keeps it going.
    if (m_repetitionsRemaining > 0) --m_repetitionsRemaining;
    // With a period of 100000, firing at 95000 leaves -5000, so the next fire is due at 200000 in
    // all. Firing at 350000 leaves 50000 and counts one repetition, not three.
    if (m_repetitionsRemaining != 0) {
        // An early fire keeps the rhythm; a step over several periods fires once.
        m_elapsed = m_elapsed < m_period ? m_elapsed - m_period : m_elapsed % m_period;
        return true;
    }
    return false;
}

// Two flags cover the call: m_callRunning makes Configure set the old values aside, and
// m_executing makes TimeSource_Destroy mark the source instead of deleting it, since this method
// still uses it after the callback returns.
void CConfigurableTimeSource::CallCallback()
{
    // Also when the callback raises an error, which leaves executing set.
    struct RunningCall {
        explicit RunningCall(CConfigurableTimeSource* source) : m_source(source) { source->m_callRunning = true; }
        ~RunningCall()
        {
            m_source->m_callRunning = false;
            m_source->ReleaseRetired();
        }
        RunningCall(const RunningCall&) = delete;
        RunningCall& operator=(const RunningCall&) = delete;
        CConfigurableTimeSource* m_source;
    } running(this);
    m_executing = true;
    RValue result;
    RValue_InitUnset(&result);
    auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
    Method_Call(global, global, &result, static_cast<int32_t>(m_argumentPointers.size()), &m_callback,
                m_argumentPointers.empty() ? nullptr : m_argumentPointers.data());
    RValue_Release(&result);
    m_executing = false;
}

// State and elapsed time are written before the callback, so a callback that restarts, resets or
// reconfigures its own source has the last word.
void CConfigurableTimeSource::Fire()
{
    if (!Advance()) {
        m_state = TS_STATE_STOPPED;
        m_elapsed = m_period;
    }
    CallCallback();
}

// The mark is set before the call, so even when the callback raises an error the next update
// deletes the source instead of firing it again.
void CSelfDestructingTimeSource::Fire()
{
    if (!Advance()) {
        m_markedForDestroy = true;
        m_elapsed = m_period;
    }
    CallCallback();
}

void TimeSource_Pause(CTimeSource* source) { SetSubtreeState(source, TS_STATE_ACTIVE, TS_STATE_PAUSED); }
void TimeSource_Resume(CTimeSource* source) { SetSubtreeState(source, TS_STATE_PAUSED, TS_STATE_ACTIVE); }

void TimeSource_Stop(CTimeSource* source)
{
    ForSubtree(source, [](CTimeSource* s) {
        if (!s->IsConfigurable()) return;
        auto* c = static_cast<CConfigurableTimeSource*>(s);
        // A source that has run out keeps its elapsed time equal to its period, so its time
        // remaining still reads 0; one never started has nothing to stop.
        if (c->m_state == TS_STATE_INITIAL || c->m_repetitionsRemaining == 0) return;
        c->m_state = TS_STATE_STOPPED;
        c->m_elapsed = 0;
    });
}

// Only the source itself gets its counts and elapsed time back; descendants just return to the
// initial state.
void TimeSource_Reset(CTimeSource* source)
{
    if (source->IsStateful()) static_cast<CStatefulTimeSource*>(source)->m_state = TS_STATE_INITIAL;
    SetDescendantsState(source, TS_STATE_INITIAL);
    if (!source->IsConfigurable()) return;
    auto* c = static_cast<CConfigurableTimeSource*>(source);
    c->m_repetitionsRemaining = c->m_repetitions;
    c->m_elapsed = 0;
    c->m_repetitionsCompleted = 0;
}

CTimeSource* TimeSource_FindById(CTimeSource* source, uint32_t id)
{
    if (source->m_id == id) return source;
    for (CTimeSource* child : source->m_children)
        if (CTimeSource* found = TimeSource_FindById(child, id)) return found;
    return nullptr;
}

// Runs even with nothing gathered: a tick of 0 still counts as one step for frame sources.
void TimeSource_TickChildren(CTimeSource* source)
{
    for (CTimeSource* child : source->m_children) child->Tick(source->m_pending);
    source->m_pending = 0;
}

void TimeSource_UpdateTree(CTimeSource* parent)
{
    // A walk that a callback's error left behind leaves its copies here.
    if (s_walkDepth == 0) s_walk.clear();
    WalkLevel level;
    // Nested calls append to the same buffer and may move it, so the loop keeps indices, not
    // iterators. A source added to this parent meanwhile is not in the copy and waits for the next
    // update.
    const size_t begin = s_walk.size();
    s_walk.insert(s_walk.end(), parent->m_children.begin(), parent->m_children.end());
    const size_t end = s_walk.size();
    const uint64_t deletions = s_deletions;
    for (size_t i = begin; i < end; ++i) {
        CTimeSource* child = s_walk[i];
        // Only after a deletion can the copy hold a source that is gone.
        if (s_deletions != deletions && !IsChildOf(parent, child)) continue;
        if (!child->IsConfigurable()) {
            TimeSource_UpdateTree(child);
            continue;
        }
        auto* source = static_cast<CConfigurableTimeSource*>(child);
        if (source->m_markedForDestroy) {
            parent->DestroyChild(child);
            continue;
        }
        if (source->m_state == TS_STATE_ACTIVE) {
            if (source->m_elapsed >= source->m_period) {
                source->Fire();
            } else if (source->m_units == TS_UNITS_SECONDS && source->m_expiry == TS_EXPIRY_NEAREST) {
                // Fires early when this step is nearer to the due time than the next would be,
                // assuming an equal delta. With a delta of 16000, 5000 remaining fires (5000 <
                // 11000) and 10000 remaining waits (10000 is not below 6000).
                const int64_t remaining = source->m_period - source->m_elapsed;
                const int64_t delta = source->m_pending;
                if (remaining <= delta && remaining < delta - remaining) source->Fire();
            }
        }
        // The callback can delete sources, so membership is checked before the child is used
        // again.
        if (s_deletions != deletions && !IsChildOf(parent, child)) continue;
        TimeSource_UpdateTree(child);
        if (s_deletions != deletions && !IsChildOf(parent, child)) continue;
        RemoveIfMarked(parent, child);
    }
    s_walk.resize(begin);
}
