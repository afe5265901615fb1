// The editor box the two device panels share beside the code pane: its
// place, its frame with the device's heading, and the click that opens it
// over the panel in the room and closes it anywhere outside both.
#pragma once

#include "runner/compiled_code/compiled_code.h"

namespace game::device_editor {

// The box spans y 886 to 2420 and x from the code pane's edge − 956 to
// the edge − 144, in GUI units.
constexpr double kTop = 886;
constexpr double kBottom = 2420;
constexpr double kLeftOfEdge = 956;
constexpr double kRightOfEdge = 144;
// Headings wrap at the box's width.
constexpr double kWrap = 812;

struct Box {
    double left, right;
};
// The box for the code pane's edge as it stands now.
Box Place();
bool Contains(const Box& box, double gx, double gy);

// Shadow, body in a top-to-bottom gradient, the black band under the
// heading (as tall as the wrapped heading + 32), the outline and the heading.
void DrawFrame(CInstance* self, CInstance* other, const Box& box, const qwl::Value& heading);

// A left press over the panel in the room opens its editor and empties the
// typed text; a press outside both the panel and the box closes it. With
// `respectCodePane` a press while the pointer is over the code pane does
// neither. `empty` is the caller's own empty text, which the typed text
// becomes.
void OpenOrClose(CInstance* self, CInstance* other, bool respectCodePane, const qwl::Value& empty);

}  // namespace game::device_editor
