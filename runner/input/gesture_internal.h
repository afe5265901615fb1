// What the gesture files share: touches with their sample rings, the
// recognisers, this step's event records, and the helpers that read the
// devices and raise events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runner/input/gestures.h"

struct GestureSample {
    uint64_t time;  // microseconds
    int32_t x, y;   // window client coordinates
    float xInches, yInches;
};

constexpr int32_t GESTURE_RING_SIZE = 64;

struct GestureTouch {
    int32_t device;
    int32_t id;
    GestureSample start;
    GestureSample ring[GESTURE_RING_SIZE];
    int32_t first = 0;  // the oldest sample
    int32_t count = 0;
    bool released = false;

    // Adding to a full ring drops the oldest sample.
    void Add(const GestureSample& sample);
    // Back from the latest: 0 the latest, 1 the one before; null past the oldest.
    const GestureSample* Back(int32_t steps) const;
};

struct GestureEventRecord {
    int32_t kind;
    int32_t map;
    std::vector<int32_t> targets;
};

// Kinds of recogniser.
enum GestureRecogniserKind : int32_t {
    RECOGNISER_UNKNOWN = 0,
    RECOGNISER_TAP = 1,
    RECOGNISER_DOUBLE_TAP = 2,
    RECOGNISER_DRAG = 3,
    RECOGNISER_PINCH = 4,
    RECOGNISER_ROTATE = 5,
};
constexpr int32_t GESTURE_FINISHED = -1;
// The number the next recogniser takes; 0 again after Gesture_ClearAll.
extern int32_t g_GestureNextNumber;

class CGesture {
public:
    explicit CGesture(int32_t recogniserKind);
    virtual ~CGesture() = default;
    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

    virtual void Update(uint64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t FingerCount() const = 0;

    int32_t number;
    int32_t kind;
    std::vector<int32_t> targets;
    int32_t state = -2;
    uint64_t startTime = 0;
    uint64_t lastUpdateTime = 0;
};

// The device state recognition reads: button 1 and the raw position.
bool Gesture_ButtonDown(int32_t device);
void Gesture_RawPosition(int32_t device, int32_t* x, int32_t* y);
float Gesture_DpiX();
float Gesture_DpiY();

// Appends a recogniser to the active list (updated in this pass too).
void Gesture_Append(std::unique_ptr<CGesture> gesture);
const std::vector<std::unique_ptr<CGesture>>& Gesture_Active();
const std::vector<GestureTouch>& Gesture_Touches();
const GestureTouch* Gesture_FindTouch(int32_t touchId);

// Makes a recogniser for a device (tap, drag, ...) starting now at the
// given current and start positions.
std::unique_ptr<CGesture> Gesture_NewUnknown(int32_t device, uint64_t now, int32_t x, int32_t y);
std::unique_ptr<CGesture> Gesture_NewTap(int32_t device, uint64_t now, int32_t x, int32_t y, int32_t startX,
                                         int32_t startY);
std::unique_ptr<CGesture> Gesture_NewDoubleTap(int32_t device, uint64_t now, int32_t x, int32_t y);
std::unique_ptr<CGesture> Gesture_NewDrag(int32_t device, uint64_t now, int32_t x, int32_t y);
void Gesture_DetectPinch(uint64_t now);
void Gesture_DetectRotate(uint64_t now);

// Raising events: the record joins this step's list with the gesture's targets.
void Gesture_Raise(const CGesture& gesture, int32_t eventKind, int32_t map);
// The ids of instances whose objects define (13, subtype) under a window point.
void Gesture_CollectTargets(int32_t subtype, float x, float y, std::vector<int32_t>& targets, bool append);
// A window point in the room through a view (-1: through the visible views).
void Gesture_WindowToRoom(int32_t view, float x, float y, float* roomX, float* roomY);
void Gesture_DispatchEvents();
// Destroys last step's maps and empties the list.
void Gesture_ClearEvents();

// The angle of a vector (in inches) as recognition measures it, 0 to 2 pi.
float Gesture_Angle(float dx, float dy);
// An angle difference brought into -pi to pi.
float Gesture_WrapAngle(float difference);
