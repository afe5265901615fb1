// The controller `con`: the sixteen panels it makes and the pacing of the
// processor its Step event drives.
#pragma once

#include <cstdint>

#include "game/names/game_assets.h"
#include "runner/script/link_record.h"

class CInstance;

namespace game {

struct PanelSpec {
    OVCVarRow* conVariable;
    GameObject object;
    double x;
    double y;
    int32_t label;  // str_con texts
    int32_t title;
    bool isRegister;  // the record carries a value
};

constexpr int32_t PANEL_COUNT = 16;
extern const PanelSpec kPanels[PANEL_COUNT];

// Instructions the overclock loop of a frame may run at most, and the time it
// may spend on them, before the rest of the run waits for the next run step:
// a program that never stops (a jump to itself) cannot hold a frame.
constexpr int64_t kRunStepBudget = 1000000;
constexpr int64_t kRunTimeBudgetUs = 50000;

// The direction pad's value for the arrow keys held: dx = right - left, dy = up - down.
int32_t DirectionPadValue(bool right, bool left, bool up, bool down);

// The instructions one run step makes before overclock: stepsperframe cut
// toward zero, none for a negative or non-finite value.
int64_t StepsPerRunStep(double stepsPerFrame);

// The camera drag and zoom and the panel selection of the controller's Step
// event, between the modal reset and the step counter.
void ConStep_CameraAndSelection(CInstance* self, CInstance* other);

// View 0's rectangle in room units.
struct ViewRect {
    double x, y, w, h;
};
// One wheel notch in (direction > 0) or out about the view's centre, by the
// given steps: none in once the view is 400 high or less, none out once it is
// 10000 or more. False when the view stays as it was.
bool ZoomView(ViewRect* view, int32_t direction, double stepW, double stepH);
// A panel's rectangle in room units; false for a panel whose size is not
// set (one whose Create has not given it one), which no click or marquee selects.
struct PanelBox {
    double x1, y1, x2, y2;
};
bool PanelBoxOf(CInstance* panel, PanelBox* box);
// The panel's rectangle overlaps or touches the marquee from (x1, y1) to
// (x2, y2), whichever way the marquee was dragged.
bool MarqueeTouches(CInstance* panel, CInstance* other, double x1, double y1, double x2, double y2);

}  // namespace game
