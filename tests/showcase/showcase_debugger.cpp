// The debugger area, run with -debug: the overlay is opened by the game
// (show_debug_overlay(true), show_debug_log(true)) with its menu bar, the
// FPS window and the Log showing the area's debug lines, and a debug view
// "Tuning" holds a slider bound to global.level. The run plays back an input
// stream (DebuggerPlayback) in which the mouse presses on the slider, which
// sets the global; the area prints the global before and after. Leaving the
// room deletes the view and closes the overlay; the reference, which lives
// as long as the run, is made on the first entry only.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/input/io_state.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

OVCVarRow row_level{"level", -1};

namespace {

// Where the view and its slider stand, and the frames the button is held.
// The view covers the top of the Log, whose first lines name the folder the
// run started in and, last, the time the game start took to list the
// objects' events ("CreateColPairs took ...").
constexpr int32_t kViewX = 40, kViewY = 80, kViewWidth = 600, kViewHeight = 194;
constexpr int32_t kPressX = 490, kPressY = 140;
constexpr int32_t kPressFrame = 20, kReleaseFrame = 26;
constexpr int32_t kReportFrames[] = {10, 40};
constexpr int32_t kPlaybackFrames = 64;

OVCVarRow& ref_show_debug_overlay = ShowcaseBuiltin("show_debug_overlay");
OVCVarRow& ref_show_debug_log = ShowcaseBuiltin("show_debug_log");
OVCVarRow& ref_dbg_view = ShowcaseBuiltin("dbg_view");
OVCVarRow& ref_dbg_slider = ShowcaseBuiltin("dbg_slider");
OVCVarRow& ref_ref_create = ShowcaseBuiltin("ref_create");
OVCVarRow& ref_dbg_view_delete = ShowcaseBuiltin("dbg_view_delete");

int32_t s_steps = 0;
qwl::Value s_view;
qwl::Value s_levelRef;

std::string Level()
{
    qwl::Value level = qwl::Global(row_level);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", RValue_ToReal(level.get()));
    return text;
}

// obj_dbg_control, Create:
//   global.level = 2
//   show_debug_overlay(true); show_debug_log(true)
//   view = dbg_view("Tuning", true, 40, 80, 480, 160)
//   level_ref ??= ref_create(global, "level")
//   dbg_slider(level_ref, 0, 10, "level")
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_dbg_control_Create_0");
    frame.line = 1;
    s_steps = 0;
    qwl::SetGlobal(row_level, qwl::Value(2.0));
    frame.line = 2;
    qwl::Value result, yes(true);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_overlay, yes);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_log, yes);
    frame.line = 3;
    qwl::Value name("Tuning"), x(static_cast<double>(kViewX)), y(static_cast<double>(kViewY)),
        width(static_cast<double>(kViewWidth)), height(static_cast<double>(kViewHeight));
    qwl::CallBuiltin(self, other, s_view.get(), ref_dbg_view, name, yes, x, y, width, height);
    frame.line = 4;
    if (RValue_Kind(s_levelRef.get()) == VALUE_UNDEFINED) {
        qwl::Value global(-5.0), variable("level");
        qwl::CallBuiltin(self, other, s_levelRef.get(), ref_ref_create, global, variable);
    }
    qwl::Value low(0.0), high(10.0), label("level");
    qwl::CallBuiltin(self, other, result.get(), ref_dbg_slider, s_levelRef, low, high, label);
    Say(self, other, "showcase: debugger: the view is made");
}

// obj_dbg_control, Step: the level on the report frames.
void Control_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_dbg_control_Step_0");
    frame.line = 1;
    ++s_steps;
    for (int32_t report : kReportFrames)
        if (s_steps == report) Say(self, other, "showcase: debugger: step " + std::to_string(s_steps) + ", level " + Level());
}

// obj_dbg_control, Room End:
//   dbg_view_delete(view); show_debug_log(false); show_debug_overlay(false)
void Control_RoomEnd(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_dbg_control_Other_5");
    frame.line = 1;
    qwl::Value result, no(false);
    qwl::CallBuiltin(self, other, result.get(), ref_dbg_view_delete, s_view);
    s_view = qwl::Value();
    frame.line = 2;
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_log, no);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_overlay, no);
}

// One frame of the -playback stream: the whole input set, little-endian, in
// the order the stream walks it.
class PlaybackFrame {
public:
    void Int(int32_t value)
    {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Flags(const bool* flags, size_t count)
    {
        for (size_t i = 0; i < count; ++i) m_bytes.push_back(flags[i] ? 1 : 0);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace

std::vector<uint8_t> InputStreamFrame(int32_t x, int32_t y, bool down, bool pressed, bool released)
{
    PlaybackFrame frame;
    frame.Zeros(4 + 4 * IO_TEXT_CAPACITY + 4 + 4 + 3 * IO_KEY_COUNT);  // no keys
    const int32_t button = down ? 1 : 0;
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) frame.Int(d == 0 ? 1 : 0);       // the last button
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) frame.Int(d == 0 ? button : 0);  // the button held
    for (const bool flag : {down, released, pressed}) {
        for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
            bool buttons[IO_BUTTON_COUNT] = {};
            buttons[0] = d == 0 && flag;  // the left button
            frame.Flags(buttons, IO_BUTTON_COUNT);
        }
    }
    frame.Zeros(2 * IO_DEVICE_COUNT);  // no wheel
    for (int32_t i = 0; i < 2; ++i) {
        frame.Int(x);
        frame.Int(y);
    }
    return frame.Bytes();
}

std::vector<uint8_t> DebuggerPlayback()
{
    std::vector<uint8_t> stream;
    for (int32_t f = 1; f <= kPlaybackFrames; ++f) {
        const bool down = f >= kPressFrame && f < kReleaseFrame;
        const std::vector<uint8_t> frame = InputStreamFrame(kPressX, kPressY, down, f == kPressFrame, f == kReleaseFrame);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void AddDebuggerArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription control;
    control.name = "obj_dbg_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_dbg_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_dbg_control_Step_0", Control_Step)},
                      {EVENT_OTHER, EVENT_OTHER_ROOM_END,
                       builder.Code("Object_obj_dbg_control_Other_5", Control_RoomEnd)}};
    const int32_t controlObject = builder.AddObject(control);
    gamedata::RoomDescription room;
    room.colour = 0x282020;
    room.instances = {{0, 0, controlObject, builder.NextInstanceId()}};
    builder.AddRoom("debugger", room);
}

}  // namespace showcase
