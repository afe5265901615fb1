// The dbg_* built-ins: views, sections and controls bound to live variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/clipboard.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_refs.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace debug_views_test {

constexpr uint32_t kMemberFlags = 7;
// A one-entry table holding only null. Both name lists of the link record point at it, so neither
// pointer is null and neither list has a row.
OVCVarRow* g_noRows[] = {nullptr};

// Each test gets a loaded one-object game, a running room, a freshly registered built-in table and
// an empty struct whose members the controls are bound to. Tests call the dbg_* built-ins by name
// through Call or ErrorOf, then look at the view, section and control objects those calls left
// behind. SetUp and TearDown mirror each other, because the room, the tables, the views and the
// overlay flags are global state that would otherwise reach the next test.
class DebugViews : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        game.header.roomOrder = {0};
        game.rooms.resize(1, gamedata::RoomDescription{});
        gamedata::ObjectDescription holder;
        holder.name = "obj_holder";
        game.objects = {holder};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        // Emptying the table first means registration starts from nothing, whatever ran before
        // this test.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_room = std::make_unique<CRoom>();
        // The global only borrows the room. m_room owns it until TearDown hands it to
        // FreeRoomAndInstances.
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        RValue_SetNewStruct(m_struct.get());
        // The default view test compares the flags for equality, so they have to start from none.
        DebugOverlay_SetFlags(0);
    }

    void TearDown() override
    {
        // The order runs from user to used: controls go before the references they were made from,
        // and those before the struct the references name.
        DebugView_DeleteAll();
        DbgRef_FreeAll();
        // Assigning an empty value lets go of the struct here, while the game is still loaded, and
        // not later when the fixture's members are destroyed.
        m_struct = qwl::Value();
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        DebugOverlay_SetFlags(0);
    }

    // A reference to member name of the test's struct, set to number.
    qwl::Value Member(const char* name, double number)
    {
        // The member is set before the reference is made. Calling this again with the same name
        // overwrites the value, which the text input test uses to go back to 0 before each case.
        OVObjectBase_SetMemberReal(m_struct->obj, name, number, kMemberFlags);
        return Call("ref_create", {m_struct, qwl::Value(name)});
    }
    // Looks the member up in the struct itself, so a test sees what a control wrote through its
    // reference and not a copy the control keeps.
    const RValue* Value(const char* name) { return OVObjectBase_FindMember(m_struct->obj, name); }

    // The last control of the current section.
    template <typename T>
    T* Last()
    {
        // New views are linked at the end, so the walk ends at the newest one. The cast gives null
        // for a control of another type as well as for no control, so a null result only says that
        // the newest control is not a T.
        DBGView* view = DebugView_First();
        while (view != nullptr && view->nextView != nullptr) view = view->nextView;
        return view != nullptr && view->last != nullptr ? dynamic_cast<T*>(view->last->last) : nullptr;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    qwl::Value m_struct;
};

TEST_F(DebugViews, AControlBeforeAnyViewMakesTheDefaultViewAndOpensTheOverlay)
{
    const qwl::Value r = Member("hp", 3);
    // No label is passed, so the control is expected to take the member's name, "hp".
    Call("dbg_watch", {r});
    DBGView* view = DebugView_First();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, "Default");
    EXPECT_TRUE(view->visible);
    EXPECT_EQ(view->x, -1);
    EXPECT_EQ(view->width, 500);
    ASSERT_NE(view->first, nullptr);
    EXPECT_EQ(view->first->label, "Default");
    ASSERT_NE(Last<DBGWatch>(), nullptr);
    EXPECT_EQ(Last<DBGWatch>()->label, "hp");
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_OPEN | OVERLAY_FLAG_DEBUG_VIEW);

    // A handle past the table makes nothing and says nothing.
    RValue stale;
    // Three past the handles in use, yet meant to stay below the table's capacity: this is the
    // quiet case. The watch still being the last control shows that no checkbox was added.
    RValue_InitRefTyped(&stale, REFTYPE_DBGREF, Debug_RefCount() + 3);
    std::string error;
    Call("dbg_checkbox", {stale}, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(Last<DBGWatch>(), nullptr);
    // One beyond the table's room is a wrong handle.
    RValue beyond;
    // Handles count from 0, so the capacity itself is the first number with no place in the table.
    RValue_InitRefTyped(&beyond, REFTYPE_DBGREF, Debug_RefCapacity());
    Call("dbg_checkbox", {beyond}, &error);
    EXPECT_NE(error.find("argument 1 invalid reference to (dbgref)"), std::string::npos) << error;
    EXPECT_NE(Last<DBGWatch>(), nullptr);
}

TEST_F(DebugViews, ViewArgumentsAndDeletion)
{
    // The arguments are name, visibility, x, y and width. The height is left out and is expected
    // to come out as 400.
    qwl::Value a = Call("dbg_view", {qwl::Value("A"), 1, 10, 20, 300});
    ASSERT_EQ(RValue_Kind(a.get()), VALUE_PTR);
    // The returned value carries the view's bare address. Once the view is deleted further down,
    // this pointer must not be read, so the last checks go through DebugView_First().
    auto* view = static_cast<DBGView*>(a->ptr);
    EXPECT_EQ(view->x, 10);
    EXPECT_EQ(view->y, 20);
    EXPECT_EQ(view->width, 300);
    EXPECT_EQ(view->height, 400);
    qwl::Value section = Call("dbg_section", {qwl::Value("S"), 0});
    EXPECT_FALSE(static_cast<DBGSection*>(section->ptr)->openAtFirst);
    Call("dbg_view", {qwl::Value("B"), 0});
    EXPECT_EQ(view->nextView->name, "B");
    Call("dbg_section_delete", {section});
    // The section was made while A was the newest view and was its only one, so deleting it leaves
    // A empty but still listed.
    EXPECT_EQ(view->first, nullptr);
    Call("dbg_view_delete", {a});
    EXPECT_EQ(DebugView_First()->name, "B");
    Call("dbg_view_delete", {a});  // unknown now: nothing
    EXPECT_EQ(DebugView_First()->name, "B");
}

TEST_F(DebugViews, DropDownTextGivesFollowingNumbers)
{
    const qwl::Value r = Member("mode", 0);
    // An item without a number takes the one before it plus one: low is 10, mid becomes 11, high
    // restarts at 40 and top becomes 41.
    Call("dbg_drop_down", {r, qwl::Value("low:10,mid,high:40,top"), qwl::Value("Mode")});
    DBGDropDown* drop = Last<DBGDropDown>();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->label, "Mode");
    EXPECT_EQ(drop->names, (std::vector<std::string>{"low", "mid", "high", "top"}));
    EXPECT_EQ(drop->numbers, (std::vector<int64_t>{10, 11, 40, 41}));
    RValue value;
    RValue_InitReal(&value, 40);
    EXPECT_EQ(drop->Current(&value), 2);
    // 12 lies between mid's 11 and high's 40 and equals no item, so the index falls back to 0, the
    // same answer as for the first item.
    RValue_InitReal(&value, 12);
    EXPECT_EQ(drop->Current(&value), 0);

    // The array form finds the current item with the runtime's epsilon.
    qwl::Value items = Call("array_create", {3.0, 0.0});
    // The items are 0.1, 0.2 and 0.3, written straight into the array's storage.
    for (int32_t i = 0; i < 3; ++i) RValue_InitReal(&items->arr->m_pItems[i], 0.1 * (i + 1));
    Call("dbg_drop_down", {r, items});
    DBGDropDown* listed = Last<DBGDropDown>();
    ASSERT_NE(listed, nullptr);
    // 0.21 is 0.01 away from 0.2 but 0.11 and 0.09 away from its neighbours, so an epsilon of 0.05
    // matches index 1 alone. The control already exists when the epsilon changes, so Current has
    // to use the value in force at the time of the call.
    Call("math_set_epsilon", {0.05});
    RValue_InitReal(&value, 0.21);
    EXPECT_EQ(listed->Current(&value), 1);
    Call("math_set_epsilon", {0.00001});
    EXPECT_EQ(listed->Current(&value), 0) << "0.21 is none of them";
}

TEST_F(DebugViews, TextInputKindsWriteTheirValues)
{
    // Each row gives the type name passed to the built-in, the text typed, and the kind and number
    // the member must then hold. The number is not looked at for the string row.
    const struct {
        const char* type;
        const char* typed;
        uint32_t kind;
        double number;
    } cases[] = {
        {"float", "2.5", VALUE_REAL, 2.5},
        {"int", "42", VALUE_INT64, 42},
        {"i", "0x10", VALUE_INT64, 16},
        {"s", "hello", VALUE_STRING, 0},
        {"real", "1e3", VALUE_REAL, 1000},
    };
    for (const auto& c : cases) {
        // The member starts each round as a real 0, so an integer or string kind afterwards can
        // only come from Commit.
        const qwl::Value r = Member("field", 0);
        Call("dbg_text_input", {r, qwl::Value("n"), qwl::Value(c.type)});
        DBGTextInput* input = Last<DBGTextInput>();
        ASSERT_NE(input, nullptr) << c.type;
        // Commit stands for finishing the edit: it parses the text by the input's kind and writes
        // through the reference, with no frame drawn.
        input->Commit(c.typed);
        const RValue* field = Value("field");
        ASSERT_EQ(RValue_Kind(field), c.kind) << c.type;
        if (c.kind == VALUE_STRING)
            EXPECT_STREQ(RValue_GetStringOrEmpty(field), c.typed);
        else
            EXPECT_EQ(RValue_ToReal(field), c.number) << c.type;
    }
    EXPECT_EQ(DBGTextInput_KindOf("d"), DBGTextInput::KIND_INTEGER);
    EXPECT_EQ(DBGTextInput_KindOf("g"), DBGTextInput::KIND_REAL);
    EXPECT_EQ(DBGTextInput_KindOf("x"), DBGTextInput::KIND_STRING);
}

TEST_F(DebugViews, AColourEditKeepsTheAlpha)
{
    float rgba[4];
    // The alpha is the top byte and red the lowest. 0x80FF0000 is therefore half-opaque blue, and
    // setting red to full changes only the low byte, giving 0x80FF00FF. The number does not fit a
    // positive int32_t, so it goes in as a negative one with the same bits.
    DBGColour_Unpack(static_cast<int32_t>(0x80FF0000u), rgba);
    EXPECT_EQ(DBGColour_Pack(rgba), 0x80FF0000);
    rgba[0] = 1.0f;  // red edited
    EXPECT_EQ(DBGColour_Pack(rgba), 0x80FF00FF);
}

TEST_F(DebugViews, SlidersWithoutARangeAndRefusedButtons)
{
    const qwl::Value r = Member("speed", 1);
    Call("dbg_slider_int", {r});
    // Asking for the base type first shows that an integer slider is also found as a DBGSlider.
    DBGSliderInt* slider = dynamic_cast<DBGSliderInt*>(Last<DBGSlider>());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum, 0.0);
    // Without a range the maximum is the lowest 32-bit integer, below the minimum of 0. Code that
    // uses the range cannot assume that minimum <= maximum.
    EXPECT_EQ(slider->maximum, -2147483648.0);

    // The two refusals differ: a number that names no function raises an error, while a string is
    // passed over. Neither adds a button, so the slider stays the last control.
    EXPECT_EQ(ErrorOf("dbg_button", {qwl::Value("Go"), 12345678}), "argument 1 needs to be function");
    Call("dbg_button", {qwl::Value("Go"), qwl::Value("not a function")});
    EXPECT_EQ(Last<DBGButton>(), nullptr);
    // A number naming a built-in is callable as a method is.
    int32_t abs = -1;
    // The index is looked up by name because it depends on the order of registration.
    ASSERT_TRUE(Builtin_Find("abs", &abs));
    EXPECT_EQ(ErrorOf("dbg_button", {qwl::Value("Go"), static_cast<double>(abs)}), "");
    EXPECT_NE(Last<DBGButton>(), nullptr);
}

TEST_F(DebugViews, ControlsOfADestroyedInstanceStayButCannotRead)
{
    // Object 0 is obj_holder, the only object in the test's game.
    CInstance* holder = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    OVObjectBase_SetMemberReal(holder, "hp", 5, kMemberFlags);
    // The reference is made from the instance's id, not its address, so a later read can find that
    // the instance is gone.
    const qwl::Value hp = Call("ref_create", {static_cast<double>(holder->i_id), qwl::Value("hp")});
    Call("dbg_slider", {hp, 0, 10});
    DBGSlider* slider = Last<DBGSlider>();
    ASSERT_NE(slider, nullptr);
    RValue value;
    EXPECT_TRUE(slider->Read(&value));
    EXPECT_EQ(RValue_ToReal(&value), 5.0);
    // The value is released before it is used again for the second read.
    RValue_Free(&value);
    test_support::CallBuiltin("instance_destroy", holder, {});
    // A failed read is reported by the return value alone. The same slider object is still last in
    // its section, so destroying an instance does not remove the controls bound to it.
    EXPECT_FALSE(slider->Read(&value));
    EXPECT_EQ(Last<DBGSlider>(), slider);
}

TEST_F(DebugViews, ASectionCopiesAndPastesItsValuesAsJson)
{
    const qwl::Value a = Member("a", 1);
    const qwl::Value b = Member("b", 2);
    Call("dbg_checkbox", {a});
    Call("dbg_slider", {b, 0, 100});
    DBGSection* section = DebugView_First()->last;
    // Keys are matched to controls by name and not by position: b comes before a here, and c,
    // which has no control, is ignored.
    section->Paste("{ \"b\": 7, \"c\": 9, \"a\": false }");
    EXPECT_EQ(RValue_ToReal(Value("b")), 7.0);
    EXPECT_FALSE(RValue_ToBool(Value("a")));
    section->Paste("[1, 2]");  // no object: nothing
    section->Paste("not json");
    EXPECT_EQ(RValue_ToReal(Value("b")), 7.0);
}

}  // namespace debug_views_test

namespace debug_views_test {

// The tests' hand on the mouse: they set these three and run a frame, and the overlay reads them
// through Mouse and Button. They outlive a test, so each one that presses the button also releases
// it.
float g_mouseX = 0.0f;
float g_mouseY = 0.0f;
bool g_mouseDown = false;
void Size(int32_t* width, int32_t* height)
{
    *width = 800;
    *height = 600;
}
void Mouse(float* x, float* y)
{
    *x = g_mouseX;
    *y = g_mouseY;
}
bool NoKey(int32_t) { return false; }
// Only button 1 can be down; others read as released.
bool Button(int32_t button) { return button == 1 && g_mouseDown; }
// A fixed step keeps the frames independent of the real clock.
double Delta() { return 1.0 / 60.0; }
void Nothing() {}
void NothingSized(int32_t, int32_t) {}
void Scissor(int32_t, int32_t, int32_t, int32_t) {}
// Receives the vertices the overlay writes, which are never drawn. A later Alloc may move the
// storage, so a pointer from it holds only until the next call.
std::vector<uint8_t> g_sink;
void* Alloc(Texture*, int32_t count)
{
    g_sink.resize(static_cast<size_t>(count) * 24);
    return g_sink.data();
}
// A made-up address that is not null, so the texture counts as created. Nothing may read through
// it, and Free accordingly does nothing.
Texture* Make(const uint8_t*, int32_t, int32_t) { return reinterpret_cast<Texture*>(uintptr_t{0x40}); }
void Free(Texture*) {}

TEST_F(DebugViews, ASliderBoundToAGlobalFollowsTheMouse)
{
    // Static because the overlay is given the table's address and uses it in later calls, until
    // the null set at the end.
    static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, Button, Delta};
    static constexpr OverlayRenderer kRenderer = {Nothing, NothingSized, NothingSized, Nothing, Scissor, Alloc, Make, Free};
    Overlay_SetPlatform(&kPlatform);
    Overlay_SetRenderer(&kRenderer);
    Overlay_InstallHooks();
    // A scale of 1 keeps sizes and positions the same on any display.
    DebugOverlay_SetScale(1.0f);
    Overlay_DestroyContext();  // a context of the test's own, without settings files
    Overlay_Init();

    RValue global;
    RValue_InitObject(&global, g_pGlobalObject);
    OVObjectBase_SetMemberReal(g_pGlobalObject, "volume", 2, kMemberFlags);
    const qwl::Value volume = Call("ref_create", {global, qwl::Value("volume")});
    // At 10, 40 with a size of 400 by 300, the view lies wholly inside the 800 by 600 display,
    // where the mouse can reach it.
    Call("dbg_view", {qwl::Value("Mixer"), 1, 10, 40, 400, 300});
    Call("dbg_slider", {volume, 0, 10});
    DBGSlider* slider = Last<DBGSlider>();
    ASSERT_NE(slider, nullptr);
    auto frame = [] {
        DebugOverlay_BeginFrame();
        DebugOverlay_Draw();
    };
    // The slider's rectangle is filled in by drawing, and an ImGui layout can take a second frame
    // to settle. An undrawn slider would fail the width check below.
    frame();
    frame();
    const float* rect = slider->widgetRect;
    ASSERT_GT(rect[2], rect[0]);
    // Pressed at the slider's right end: the global takes the maximum.
    g_mouseX = rect[2] - 1.0f;
    g_mouseY = (rect[1] + rect[3]) / 2.0f;
    // One frame with the button still up lets ImGui see the mouse over the slider, so the press
    // that follows begins on it.
    frame();
    g_mouseDown = true;
    frame();
    frame();
    g_mouseDown = false;
    frame();
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(g_pGlobalObject, "volume")), 10.0);

    // The context goes while the platform and renderer are still set. The hooks are then cleared
    // so that later tests do not call into an overlay that no longer exists.
    Overlay_DestroyContext();
    g_DebugOverlayHooks = DebugOverlayHooks{};
    Overlay_SetPlatform(nullptr);
    Overlay_SetRenderer(nullptr);
}

// A section's Copy and Paste buttons go through the system clipboard: what
// Copy puts there other programs can read, and Paste takes what they put.
TEST_F(DebugViews, ASectionsCopyAndPasteReachTheSystemClipboard)
{
    static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, Button, Delta};
    static constexpr OverlayRenderer kRenderer = {Nothing, NothingSized, NothingSized, Nothing, Scissor, Alloc, Make, Free};
    Overlay_SetPlatform(&kPlatform);
    Overlay_SetRenderer(&kRenderer);
    Overlay_InstallHooks();
    DebugOverlay_SetScale(1.0f);
    Overlay_DestroyContext();  // a context of the test's own, without settings files
    Overlay_Init();
    // Starts from empty text, so what is read after the Copy click cannot be left over from
    // earlier.
    Clipboard_SetText("");

    RValue global;
    RValue_InitObject(&global, g_pGlobalObject);
    OVObjectBase_SetMemberReal(g_pGlobalObject, "gain", 2, kMemberFlags);
    const qwl::Value gain = Call("ref_create", {global, qwl::Value("gain")});
    Call("dbg_view", {qwl::Value("Mixer"), 1, 10, 40, 400, 300});
    Call("dbg_slider", {gain, 0, 10});
    auto frame = [] {
        DebugOverlay_BeginFrame();
        DebugOverlay_Draw();
    };
    frame();
    frame();
    // The buttons sit at the right of the section's header line, the first
    // line of the view's child window.
    ImGuiWindow* sections = nullptr;
    // ImGui builds a child window's name from the parent's name, the label and an id. Comparing
    // the first 16 characters, the length of "Mixer/##Sections", leaves the id out.
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::strncmp(window->Name, "Mixer/##Sections", 16) == 0) sections = window;
    ASSERT_NE(sections, nullptr);
    const float right = sections->ContentRegionRect.Max.x;
    // Ten pixels below the start of the content falls inside the first line, at the scale of 1 set
    // above.
    const float line = sections->DC.CursorStartPos.y + 10.0f;
    // Three frames make a click: hover, press, release. An ImGui button acts on release by
    // default, so the effect comes in the last frame.
    auto click = [&](float x) {
        g_mouseX = x;
        g_mouseY = line;
        frame();
        g_mouseDown = true;
        frame();
        g_mouseDown = false;
        frame();
    };

    // The buttons are found by their distance from the right edge. A change to their width, order
    // or spacing means changing this offset and the one for Paste.
    click(right - 92.0f);  // Copy
    EXPECT_EQ(Clipboard_GetText(), "{\n  \"gain\":2.0\n}");

    // 9 differs from the 2 that was copied, so the value can only reach the global by way of the
    // clipboard.
    Clipboard_SetText("{ \"gain\": 9 }");
    click(right - 30.0f);  // Paste
    EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(g_pGlobalObject, "gain")), 9.0);

    Clipboard_SetText("");
    Overlay_DestroyContext();
    g_DebugOverlayHooks = DebugOverlayHooks{};
    Overlay_SetPlatform(nullptr);
    Overlay_SetRenderer(nullptr);
}

// Text drawn disabled: white at the disabled alpha.
bool DrewDisabledText()
{
    const ImDrawData* data = ImGui::GetDrawData();
    // With ImGui's default disabled alpha of 0.6, 0.6 * 255 + 0.5 is cut to 153, or 0x99, and the
    // colour looked for is 0x99FFFFFF. The half rounds as ImGui does when it packs a colour, which
    // matters because the comparison is exact.
    const auto disabled = static_cast<ImU32>(ImGui::GetStyle().DisabledAlpha * 255.0f + 0.5f) << IM_COL32_A_SHIFT;
    // The draw data is that of the last finished frame, and null if none was drawn, in which case
    // the loop does not run.
    for (int32_t i = 0; data != nullptr && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer)
            if (vertex.col == (disabled | 0x00FFFFFFu)) return true;
    return false;
}

// A watch whose instance is gone stays, disabled, with its failure text.
TEST_F(DebugViews, AWatchThatCannotReadIsDrawnDisabled)
{
    static constexpr OverlayPlatform kPlatform = {Size, Mouse, NoKey, Button, Delta};
    static constexpr OverlayRenderer kRenderer = {Nothing, NothingSized, NothingSized, Nothing, Scissor, Alloc, Make, Free};
    Overlay_SetPlatform(&kPlatform);
    Overlay_SetRenderer(&kRenderer);
    Overlay_InstallHooks();
    DebugOverlay_SetScale(1.0f);
    Overlay_Init();
    CInstance* holder = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    OVObjectBase_SetMemberReal(holder, "hp", 5, kMemberFlags);
    const qwl::Value hp = Call("ref_create", {static_cast<double>(holder->i_id), qwl::Value("hp")});
    Call("dbg_view", {qwl::Value("Watches"), 1, 10, 40, 400, 300});
    Call("dbg_watch", {hp});
    auto frame = [] {
        DebugOverlay_BeginFrame();
        DebugOverlay_Draw();
    };
    frame();
    frame();
    // The check before the destroy proves that nothing else in the view uses this colour, so a
    // later match comes from the watch.
    EXPECT_FALSE(DrewDisabledText());
    test_support::CallBuiltin("instance_destroy", holder, {});
    // Drawing reads through the reference again, so a single frame is enough to show the loss.
    frame();
    EXPECT_TRUE(DrewDisabledText());

    Overlay_DestroyContext();
    g_DebugOverlayHooks = DebugOverlayHooks{};
    Overlay_SetPlatform(nullptr);
    Overlay_SetRenderer(nullptr);
}

}  // namespace debug_views_test

namespace debug_views_test {

// What comes before a built-in's optional arguments is read whether the call
// passed it or not: left out, it reads as undefined and meets its getter.
TEST_F(DebugViews, ArgumentsLeftOutReadAsUndefined)
{
    // With no arguments at all, the first one already fails its type check, and the message names
    // the built-in, the position and the type found.
    for (const char* name : {"dbg_checkbox", "dbg_slider", "dbg_slider_int", "dbg_watch", "dbg_colour"})
        EXPECT_EQ(ErrorOf(name, {}), std::string(name) + " argument 1 incorrect type (undefined) expecting a dbgref");
    // A valid first reference moves the complaint on to argument 2.
    const qwl::Value r = Member("x", 0);
    EXPECT_EQ(ErrorOf("dbg_sprite", {r}), "dbg_sprite argument 2 incorrect type (undefined) expecting a dbgref");
    // No function, no items, no file: nothing is made, and nothing said.
    EXPECT_EQ(ErrorOf("dbg_button", {r}), "");
    EXPECT_EQ(ErrorOf("dbg_drop_down", {r}), "");
    EXPECT_EQ(ErrorOf("dbg_add_font_glyphs", {}), "");
    // Covers all the calls above: a refused control does not even bring the default view into
    // being.
    EXPECT_EQ(DebugView_First(), nullptr);
    // A name left out is the text of undefined.
    EXPECT_EQ(ErrorOf("dbg_view", {}), "");
    ASSERT_NE(DebugView_First(), nullptr);
    EXPECT_EQ(DebugView_First()->name, "undefined");
}

}  // namespace debug_views_test
