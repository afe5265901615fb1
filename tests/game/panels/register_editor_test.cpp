// The register editor on EAX of the machine: its buttons, the sign switch and
// the typed value, with the pointer, the left button and the keys played by
// doubles of their built-ins; what it draws is recorded.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/draw/text/text_state.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "tests/game/cpu/cpu_fixture.h"

namespace register_editor_test {

using qwl::Value;

// kFrameX is stored as the frame's frame_x in SetUp. kLeft, 956 to its left at 3044, is the origin
// for the presses and the expected caret position, so the two must change together.
constexpr double kFrameX = 4000, kLeft = kFrameX - 956;

double s_mouseX = 0, s_mouseY = 0;
bool s_pressed = false;
// At -1 the KeyPressed double answers false for each key code from zero up, so no key counts as
// pressed.
double s_key = -1;

void GuiX(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, s_mouseX); }
void GuiY(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, s_mouseY); }
// The arguments are ignored, so whichever button is asked about reads as pressed while s_pressed
// is set.
void Pressed(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitBool(&result, s_pressed); }
void KeyPressed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, argc > 0 && RValue_AsReal(&args[0]) == s_key);
}

class RegisterEditor : public cpu_test::Machine {
protected:
    void SetUp() override
    {
        // The built-in variables (keyboard_string), bound when the game loads.
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
        Machine::SetUp();
        Builtin_Replace("device_mouse_x_to_gui", GuiX);
        Builtin_Replace("device_mouse_y_to_gui", GuiY);
        Builtin_Replace("mouse_check_button_pressed", Pressed);
        Builtin_Replace("keyboard_check_pressed", KeyPressed);
        // These statics outlive the fixture object, so each test has to start them afresh.
        s_mouseX = s_mouseY = 0;
        s_pressed = false;
        s_key = -1;
        qwl::StoreMember(m_frame, game::row_frame_x, Value(kFrameX));
        const OVCVarRow* colours[] = {&game::row_intelLight, &game::row_intelDark, &game::row_intelDark2,
                                      &game::row_intelDark3, &game::row_intelDark4};
        // All five colours get the same grey, so the tests tell what was drawn by text and
        // geometry, not by shade. The product with 1.0 makes the number a double.
        for (const OVCVarRow* colour : colours) qwl::SetGlobal(*colour, Value(0x404040 * 1.0));
        qwl::SetGlobal(game::row_alternator, Value(false));
        m_eax = m_reg[EAX];
        qwl::StoreMember(m_eax, game::row_component_label, Value("Extended Accumulator Register"));
        qwl::StoreMember(m_eax, game::row_editor_open, Value(true));
        qwl::StoreMember(m_eax, game::row_editor_string, Value(""));
        // This must follow the assignment of m_eax, which the helper passes as the instance.
        SetKeyboardString("");
    }
    void TearDown() override
    {
        DrawRecord_Reset();
        Machine::TearDown();
    }

    // One call plays one frame: the editor reads the pointer, the button and the keys in the same
    // routine that draws it.
    void Draw() { game::qwl_Object_extended_register_Draw_64(m_eax, m_eax); }
    // A left press at (window left + dx, y).
    void PressAt(double dx, double y)
    {
        s_mouseX = kLeft + dx;
        s_mouseY = y;
        s_pressed = true;
        Draw();
        // The button is up again after one Draw, so a later Draw does not repeat the press. The
        // pointer stays where it was put.
        s_pressed = false;
    }
    void Key(double key)
    {
        s_key = key;
        Draw();
        s_key = -1;
    }
    void Type(const char* text)
    {
        // The text replaces all of keyboard_string instead of being added to it, so each call
        // passes just the newly typed characters.
        SetKeyboardString(text);
        Draw();
    }
    void SetKeyboardString(const char* text)
    {
        Value value(text);
        BuiltinVar_Set(m_eax, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, value.get());
    }
    std::string KeyboardString()
    {
        Value value;
        BuiltinVar_Get(m_eax, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, value.get());
        return RValue_GetStringOrEmpty(value.get());
    }
    std::string Field() { return String(m_eax, game::row_editor_string); }
    // The 32 bits of `data`, bit 31 first.
    std::string Bits()
    {
        std::string bits;
        for (int32_t i = 0; i < 32; ++i) {
            const RValue* bit = RValue_ArrayElement(const_cast<RValue*>(qwl::Member(m_eax, game::row_data)), i);
            // A missing element reads as 0, so the string is 32 characters long whatever the
            // array's length.
            bits += bit != nullptr && RValue_ToBool(bit) ? '1' : '0';
        }
        return bits;
    }
    static std::string BitsOf(double value)
    {
        // Going through int64_t keeps negative values defined, as a negative double may not be
        // cast straight to uint32_t. So -1 and 4294967295 both give 32 ones.
        const auto word = static_cast<uint32_t>(static_cast<int64_t>(value));
        std::string bits;
        for (int32_t i = 31; i >= 0; --i) bits += (word >> i) & 1u ? '1' : '0';
        return bits;
    }

    CInstance* m_eax = nullptr;
};

TEST_F(RegisterEditor, ButtonsAndTheSignSwitchActOnTheRegister)
{
    // Results are 32-bit patterns read in the chosen view. Inverting 5 gives 0xFFFFFFFA, which is
    // -6 signed and 4294967290 unsigned. The two's complement of 0x80000000 is itself, so
    // -2147483648 stays. The switch keeps the bits and changes the reading.
    const struct {
        const char* name;
        double dx, y;  // where the press falls
        double start;
        bool isSigned;
        double expected;
    } kCases[] = {
        {"Reset", 286, 1474, 77, true, 0},
        {"Invert", 286, 1624, 5, true, -6},
        {"Invert", 286, 1624, 5, false, 4294967290},
        {"Inc", 181, 1774, 2147483647, true, -2147483648.0},
        {"Inc", 181, 1774, 4294967295, false, 0},
        {"Dec", 401, 1774, 0, false, 4294967295},
        {"Dec", 401, 1774, -2147483648.0, true, 2147483647},
        {"Two's Comp", 286, 1924, 5, true, -5},
        {"Two's Comp", 286, 1924, 5, false, 4294967291},
        {"Two's Comp", 286, 1924, -2147483648.0, true, -2147483648.0},
        {"switch", 646, 1474, -1, true, 4294967295},
        {"switch", 646, 1474, 4294967295, false, -1},
        // Inside Reset's face but within 10 units of its left edge: nothing.
        {"face edge", 90, 1474, 77, true, 77},
        // Between the buttons: nothing.
        {"gap", 286, 1550, 77, true, 77},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (c.isSigned ? " signed " : " unsigned ") + std::to_string(c.start));
        // View and value are both set again for each row, because a switch row leaves the register
        // in the other view.
        SetSigned(EAX, c.isSigned);
        SetRegister(EAX, c.start);
        PressAt(c.dx, c.y);
        EXPECT_EQ(Register(EAX), c.expected);
        EXPECT_EQ(Bits(), BitsOf(c.expected));
    }
    // The switch turned the view: the label says so on the next frame.
    SetSigned(EAX, true);
    SetRegister(EAX, -1);
    PressAt(646, 1474);
    DrawRecord_Start();
    Draw();
    DrawRecord_Stop();
    bool unsignedShown = false;
    for (const DrawRecord& r : DrawRecord_List()) unsignedShown = unsignedShown || r.text == "Unsigned";
    EXPECT_TRUE(unsignedShown);
}

TEST_F(RegisterEditor, TypedDigitsSetTheRegisterOnEnter)
{
    // No text typed below spells 9, so a register changed before Enter would show.
    SetRegister(EAX, 9);
    // Without a digit what was typed stays in keyboard_string.
    Type("x");
    EXPECT_EQ(Field(), "");
    EXPECT_EQ(KeyboardString(), "x");
    // With one, all its digits join the field and the rest goes.
    Type("x1a2");
    EXPECT_EQ(Field(), "12");
    EXPECT_EQ(KeyboardString(), "");
    Type("3");
    // Typing fills the field alone; the register keeps its 9 until key 13, Enter, is played.
    EXPECT_EQ(Register(EAX), 9);
    Key(13);
    EXPECT_EQ(Register(EAX), 123);
    EXPECT_EQ(Bits(), BitsOf(0x7B));
    EXPECT_EQ(Field(), "123");

    // Backspace takes the last digit, and an empty field stays empty.
    for (int32_t i = 0; i < 4; ++i) Key(8);
    // The field held three digits, so the fourth Backspace met an empty one.
    EXPECT_EQ(Field(), "");
    // Enter on an empty field leaves the register at 123 instead of setting it to 0.
    Key(13);
    EXPECT_EQ(Register(EAX), 123);

    // 2^32 wraps to 0; an eleventh digit is dropped.
    Type("4294967296");
    Type("5");
    // The field was already full at ten digits, so the 5 is missing here, yet keyboard_string is
    // emptied all the same.
    EXPECT_EQ(Field(), "4294967296");
    EXPECT_EQ(KeyboardString(), "");
    Key(13);
    EXPECT_EQ(Register(EAX), 0);
    EXPECT_EQ(Bits(), BitsOf(0));
}

TEST_F(RegisterEditor, TheWindowDrawsOnlyWhileOpenAndTheCaretBlinks)
{
    // string_width below measures in the current font, so it has to be the one the field's text is
    // expected in.
    GR_Text_SetFont(game::FNT_TEXT);
    qwl::StoreMember(m_eax, game::row_editor_string, Value("42"));
    // Draws one frame and returns the x of each line running from y 1130 to 1218, the caret's
    // height. Whole numbers of this size are exact in a float, so comparing with == works.
    const auto caretLines = [this](bool alternator) {
        qwl::SetGlobal(game::row_alternator, Value(alternator));
        GR_Text_SetFont(game::FNT_TEXT);
        DrawRecord_Start();
        Draw();
        DrawRecord_Stop();
        std::vector<float> xs;
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_LINE && r.p[1] == 1130 && r.p[3] == 1218) xs.push_back(r.p[0]);
        return xs;
    };
    Value text("42"), width;
    qwl::CallBuiltin(nullptr, nullptr, width.get(), game::ref_string_width, text);
    const std::vector<float> shown = caretLines(true);
    ASSERT_EQ(shown.size(), 1u);
    // The text begins 78 units into the window, so the caret stands at 3122 plus the width of
    // "42".
    EXPECT_FLOAT_EQ(shown[0], static_cast<float>(kLeft + 78 + RValue_AsReal(width.get())));
    EXPECT_TRUE(caretLines(false).empty());

    bool titled = false;
    // The list still holds the frame drawn by caretLines(false), so the title is looked for while
    // the caret is hidden.
    for (const DrawRecord& r : DrawRecord_List())
        titled = titled || r.text == "Register Editor: Extended Accumulator Register";
    EXPECT_TRUE(titled);

    // Closed: nothing drawn, and a press on Reset does nothing.
    qwl::StoreMember(m_eax, game::row_editor_open, Value(false));
    // The press below falls where the Reset case of the first test does; an open window would turn
    // this 77 into 0.
    SetRegister(EAX, 77);
    DrawRecord_Start();
    PressAt(286, 1474);
    DrawRecord_Stop();
    EXPECT_TRUE(DrawRecord_List().empty());
    EXPECT_EQ(Register(EAX), 77);
}

}  // namespace register_editor_test
