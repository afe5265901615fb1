// Time sources: timers in a tree. Every source counts the time its parent
// hands down, so pausing or stopping a source reaches its whole subtree.
// Three roots exist from the start: the global source (real time, id 0), the
// game source (the game's frame time, id 1) and the call root (real time,
// id 2, holding the delayed calls). Sources game code makes are configurable:
// a period in seconds or steps, a callback, and repetitions.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"

class CConfigurableTimeSource;

enum TimeSourceType : uint32_t {
    TS_TYPE_STATELESS = 0,
    TS_TYPE_STATEFUL = 1,
    TS_TYPE_CONFIGURABLE = 2,
    TS_TYPE_SELF_DESTRUCTING = 3,
};
enum TimeSourceState : uint32_t {
    TS_STATE_INITIAL = 0,
    TS_STATE_ACTIVE = 1,
    TS_STATE_PAUSED = 2,
    TS_STATE_STOPPED = 3
};
enum TimeSourceUnits : uint32_t { TS_UNITS_SECONDS = 0, TS_UNITS_FRAMES = 1 };
enum TimeSourceExpiry : uint32_t { TS_EXPIRY_NEAREST = 0, TS_EXPIRY_AFTER = 1 };

class CTimeSource {
public:
    CTimeSource(uint32_t type, uint32_t id) : m_type(type), m_id(id) {}
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;
    // Deletes the whole subtree.
    virtual ~CTimeSource();
    // The child is deleted and taken out; itself: every child is deleted.
    virtual void DestroyChild(CTimeSource* child);
    virtual CTimeSource* GetParent() { return this; }
    virtual void Tick(int64_t microseconds) { m_pending += microseconds; }
    // The first source of the subtree, depth first, whose callback runs.
    virtual CTimeSource* FindExecuting();
    virtual void MarkForDestroy(bool recursive);

    bool IsStateful() const { return m_type != TS_TYPE_STATELESS; }
    bool IsConfigurable() const { return m_type >= TS_TYPE_CONFIGURABLE; }

    int64_t m_pending = 0;  // a configurable source keeps its last tick's delta here
    std::vector<CTimeSource*> m_children;
    uint32_t m_type;
    uint32_t m_id;
};

class CStatefulTimeSource : public CTimeSource {
public:
    CStatefulTimeSource(uint32_t type, uint32_t id) : CTimeSource(type, id) {}
    // Active, and every descendant with it.
    virtual void Start();

    uint32_t m_state = TS_STATE_INITIAL;
};

// Keeps a source's callback and arguments alive for the collector while the
// source holds them.
class TSCallback_GCProxy : public OVObjectBase {
public:
    explicit TSCallback_GCProxy(CConfigurableTimeSource* source);
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    CConfigurableTimeSource* m_pSource;  // null once the source lets go
};

struct TimeSourceSettings {
    double period = 0.0;
    int32_t units = TS_UNITS_SECONDS;
    const RValue* callback = nullptr;
    const RValue* arguments = nullptr;  // null: none
    int64_t repetitions = 1;
    int32_t expiry = TS_EXPIRY_AFTER;
};

class CConfigurableTimeSource : public CStatefulTimeSource {
public:
    // Takes the next id. Configure the source before use.
    explicit CConfigurableTimeSource(CTimeSource* parent, uint32_t type = TS_TYPE_CONFIGURABLE);
    ~CConfigurableTimeSource() override;
    void DestroyChild(CTimeSource* child) override;
    CTimeSource* GetParent() override { return m_parent; }
    void Tick(int64_t microseconds) override;
    CTimeSource* FindExecuting() override;
    void MarkForDestroy(bool recursive) override;
    void Start() override;
    virtual void Fire();

    // Validates and applies; a rejected configuration is reported as a
    // runtime error and changes nothing (false).
    bool Configure(const TimeSourceSettings& settings);
    // Period and time remaining in the source's own unit: seconds or steps.
    double PeriodInUnits() const;
    double TimeRemainingInUnits() const;
    void MarkCallbackValues(OVObjectBase* container) const;

    int64_t m_elapsed = 0;
    int64_t m_period = 1;
    bool m_markedForDestroy = false;
    CTimeSource* m_parent;
    TSCallback_GCProxy* m_pCallbackHolder = nullptr;
    RValue m_callback;
    std::vector<RValue> m_arguments;  // counted copies of the given array's values
    std::vector<RValue*> m_argumentPointers;
    uint32_t m_units = TS_UNITS_SECONDS;
    int64_t m_repetitions = 1;
    int64_t m_repetitionsRemaining = 1;
    int64_t m_repetitionsCompleted = 0;
    uint32_t m_expiry = TS_EXPIRY_AFTER;
    bool m_executing = false;

protected:
    // Repetitions and elapsed time for one fire; false when none remains.
    bool Advance();
    void CallCallback();

private:
    void ReleaseCallback();
    void ReleaseRetired();

    // A reconfigure from inside the callback replaces the callback and the
    // arguments the running call was handed: they are kept here, still
    // marked for the collector, until that call returns.
    bool m_callRunning = false;
    bool m_hasRetired = false;
    TSCallback_GCProxy* m_pRetiredHolder = nullptr;
    RValue m_retiredCallback;
    std::vector<RValue> m_retiredArguments;
    std::vector<RValue*> m_retiredPointers;
};

class CSelfDestructingTimeSource : public CConfigurableTimeSource {
public:
    explicit CSelfDestructingTimeSource(CTimeSource* parent) : CConfigurableTimeSource(parent, TS_TYPE_SELF_DESTRUCTING)
    {}
    void Fire() override;
};

// The state operations on a source and its subtree.
void TimeSource_Pause(CTimeSource* source);
void TimeSource_Resume(CTimeSource* source);
void TimeSource_Stop(CTimeSource* source);
void TimeSource_Reset(CTimeSource* source);
// Depth first, the source itself first; null when absent.
CTimeSource* TimeSource_FindById(CTimeSource* source, uint32_t id);
// Hands down the time the source gathered and clears it.
void TimeSource_TickChildren(CTimeSource* source);
// Fires what is due in the subtree and removes what is marked.
void TimeSource_UpdateTree(CTimeSource* source);
// The ids handed out next; the roots leave it at 3.
uint32_t& TimeSource_NextId();
