// The demo's first room once more, with objects whose Draw events exist only
// as bytecode in the game-data file and no compiled code at all: it draws
// the golden image of its compiled twin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/instance/events/event_types.h"
#include "runner/script/builtin_table.h"
#include "tests/demo/demo_game.h"
#include "tests/support/runner_frame.h"
#include "tools/vmasm/vm_assembler.h"

namespace demo_bytecode_test {

// The built-in indexes the units call, registered as the run's start-up and
// load register them.
struct Builtins {
    int32_t setColour = -1;
    int32_t rectangle = -1;
};

Builtins FindBuiltins()
{
    Builtin_FreeTable();
    BuiltinRegistry_RegisterStartRows();
    BuiltinRegistry_RegisterGroups();
    Builtins found;
    Builtin_Find("draw_set_colour", &found.setColour);
    Builtin_Find("draw_rectangle", &found.rectangle);
    Builtin_FreeTable();
    return found;
}

std::string Number(double value) { return "push.d " + std::to_string(value) + "\nconv.d.v\n"; }
// self.x or self.y (built-in variables 0 and 1), plus an offset.
std::string SelfPlus(int32_t id, int32_t offset)
{
    return "push.v " + std::to_string(0xA0000000u | static_cast<uint32_t>(id)) + " imm=-1\npush.d " +
           std::to_string(offset) + "\nadd.d.v\n";
}

// draw_set_colour(colour); draw_rectangle(left, top, right, bottom, false),
// the arguments pushed last first.
std::vector<uint32_t> Rectangle(const Builtins& builtins, uint32_t colour, const std::string& left,
                                const std::string& top, const std::string& right, const std::string& bottom)
{
    const std::string text = Number(colour) + "call.i " + std::to_string(builtins.setColour) + " imm=1\npopz.v\n" +
                             Number(0) + bottom + right + top + left + "call.i " +
                             std::to_string(builtins.rectangle) + " imm=5\npopz.v\nexit.i\n";
    AssembledUnit unit;
    std::string error;
    EXPECT_TRUE(VM_Assemble(text, &unit, &error)) << error;
    return unit.words;
}

gamedata::GameDescription BytecodeDescription()
{
    const Builtins builtins = FindBuiltins();
    gamedata::GameDescription game = demo::RoomsDescription();
    game.codeEntries.clear();
    game.scripts.clear();
    game.globalInits.clear();
    game.bytecode = {
        {"gml_Object_obj_ticker_Draw_0",
         Rectangle(builtins, demo::kDemoTickerColour, SelfPlus(0, 0), SelfPlus(1, 0), SelfPlus(0, 95), SelfPlus(1, 63)),
         0, 0, {}},
        {"gml_Object_obj_traveller_Draw_0",
         Rectangle(builtins, demo::kDemoTravellerColour, SelfPlus(0, 0), SelfPlus(1, 0), SelfPlus(0, 95),
                   SelfPlus(1, 63)),
         0, 0, {}},
        {"gml_Object_obj_pointer_Draw_64",
         Rectangle(builtins, demo::kDemoGuiColour, Number(8), Number(8), Number(207), Number(23)), 0, 0, {}},
    };
    game.objects[demo::OBJ_TICKER]->events = {{EVENT_DRAW, 0, 0}};
    game.objects[demo::OBJ_TRAVELLER]->events = {{EVENT_DRAW, 0, 1}};
    game.objects[demo::OBJ_POINTER]->events = {{EVENT_DRAW, 64, 2}};
    game.objects[demo::OBJ_KEEPER]->events.clear();
    return game;
}

TEST(DemoBytecode, TheBytecodeRoomDrawsItsCompiledTwinsImage)
{
    test_support::ExpectGoldenFrame(BytecodeDescription(), nullptr, "demo_views_off");
}

}  // namespace demo_bytecode_test
