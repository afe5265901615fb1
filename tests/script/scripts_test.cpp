// The script table loaded from a game-data file with compiled code behind it:
// lookups, preparation with the global initialisation code, running scripts
// by index and the script built-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/run_flags.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/script_methods.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/scripts_writer.h"

namespace scripts_test {

// --- the compiled side: rows 0 to 5 of the script table -----------------------

std::string g_log;
// Each initialisation routine adds two entries, its self and then its other.
std::vector<OVObjectBase*> g_initSelves;
// Tests set this to -1 before a call, so that a count of 0 means the script ran without arguments.
int32_t g_sumArgumentCount = -1;
int32_t g_sumFrameCount = -1;

void LogInit(const char* name, CInstance* self, CInstance* other)
{
    // The names are joined with spaces, so the order of the runs can be compared as one string.
    g_log += g_log.empty() ? name : std::string(" ") + name;
    g_initSelves.push_back(reinterpret_cast<OVObjectBase*>(self));
    g_initSelves.push_back(reinterpret_cast<OVObjectBase*>(other));
}

RValue* qwl_GlobalScript_first(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    LogInit("first", self, other);
    return result;
}

RValue* qwl_GlobalScript_second(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    LogInit("second", self, other);
    return result;
}

RValue* qwl_GlobalScript_end(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    LogInit("end", self, other);
    // Preparation takes this value as the end of the game and runs no further initialisation code.
    g_NewRoomCode = -100;
    return result;
}

// sum(...): the sum of its arguments.
RValue* qwl_Script_sum(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    g_sumArgumentCount = argc;
    // The running frame's count, read during the call because it is put back afterwards.
    g_sumFrameCount = g_CurrentArgumentCount;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += args[i]->real;
    RValue_InitReal(result, sum);
    return result;
}

// The body does nothing: the tests need its address, from which the constructor's script is found.
RValue* qwl_Script_point(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }

// A row's position is its code index, which Game() relies on when it gives sum code 2 and the end
// routine code 4. The last row has no function, and no script in Game() uses it.
OVCScriptRow s_rows[] = {
    {"qwl_GlobalScript_first", reinterpret_cast<void*>(qwl_GlobalScript_first), nullptr},
    {"qwl_GlobalScript_second", reinterpret_cast<void*>(qwl_GlobalScript_second), nullptr},
    {"qwl_Script_sum", reinterpret_cast<void*>(qwl_Script_sum), nullptr},
    {"qwl_Script____struct___0@point_scripts", reinterpret_cast<void*>(qwl_Script_point), nullptr},
    {"qwl_GlobalScript_end", reinterpret_cast<void*>(qwl_GlobalScript_end), nullptr},
    {"qwl_Object_thing_Create_0", nullptr, nullptr},
};
// A list with nothing but its null entry, so that there are no variable names or built-in
// references to link.
OVCVarRow* s_noRows[] = {nullptr};

void LinkScripts(OVCLinkRecord* record)
{
    // Must match the number of rows in s_rows.
    record->scriptCount = 6;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_rows;
    record->stackTraceHead = &g_StackTraceHead;
}

// Slot 1 is empty; slot 3 is a constructor.
gamedata::GameDescription Game(std::vector<uint32_t> globalInits = {})
{
    gamedata::GameDescription game;
    // The file's code entries take their names from the compiled rows in the same order, so one
    // index means the same code on both sides.
    for (const OVCScriptRow& row : s_rows) game.codeEntries.push_back(row.name);
    // Slot and code index differ on purpose in the last two scripts: slot 4 has code 1 and slot 5
    // has code 4. A lookup that confused the two would give the wrong script.
    game.scripts = {
        gamedata::ScriptDescription{"qwl_GlobalScript_first", 0},
        std::nullopt,
        gamedata::ScriptDescription{"qwl_Script_sum", 2},
        gamedata::ScriptDescription{"qwl_Script____struct___0@point_scripts", 3 | gamedata::kScriptConstructorBit},
        gamedata::ScriptDescription{"qwl_GlobalScript_second", 1},
        gamedata::ScriptDescription{"qwl_GlobalScript_end", 4}};
    game.globalInits = std::move(globalInits);
    return game;
}

// Gives -1 for a value that is not a real. No test here expects -1, so a result of the wrong kind
// fails the comparison.
double Real(const RValue* value) { return RValue_Kind(value) == VALUE_REAL ? value->real : -1; }

const char* Text(const RValue* value) { return RValue_GetStringOrEmpty(value); }

// The texts of the recorded built-in's arguments: the arguments last only for the call.
std::vector<std::string> g_builtinArguments;
const BuiltinFunction* g_builtinRow = nullptr;

void RecordArguments(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_builtinRow = g_pCurrentBuiltin;
    g_builtinArguments.clear();
    for (int32_t i = 0; i < argc; ++i) g_builtinArguments.emplace_back(RValue_GetStringOrEmpty(&args[i]));
    // Answers with the argument count, so a test can tell from the result how many arguments
    // arrived.
    RValue_InitReal(&result, argc);
}

class Scripts : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        g_log.clear();
        g_initSelves.clear();
    }

    void TearDown() override
    {
        // The script table is freed before the game data and the link from which it was built.
        Script_Free();
        GameData_Release();
        GameLink_Release();
        Variable_FreeTables();
        Builtin_FreeTable();
    }

    static void Load(const gamedata::GameDescription& description)
    {
        // Bound before the load, so that the compiled rows are there when the game data needs
        // them.
        GameLink_Bind(LinkScripts);
        ASSERT_TRUE(test_support::LoadWriterGame(description));
    }

    template <typename F>
    static std::string ErrorOf(F&& call)
    {
        try {
            call();
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    // Calls a built-in by name with the arguments; the result is the caller's.
    static void Call(const char* name, qwl::Value* result, std::vector<qwl::Value*> arguments)
    {
        int32_t index = -1;
        // This macro needs a function returning void, which is why the result goes out through a
        // pointer. A failure leaves this helper and not the test that called it.
        ASSERT_TRUE(Builtin_Find(name, &index)) << name;
        // The pointers refer to the caller's values, which have to live until the call returns.
        std::vector<RValue*> pointers;
        for (qwl::Value* argument : arguments) pointers.push_back(argument->get());
        Builtin_Call(nullptr, nullptr, result->get(), static_cast<int32_t>(pointers.size()), index, pointers.data());
    }

    static qwl::Value Array(std::vector<double> elements)
    {
        // Storing the first element turns the fresh value into an array. With an empty list
        // nothing is stored and the value stays as it was made.
        qwl::Value array;
        for (size_t i = 0; i < elements.size(); ++i)
            qwl::StoreElement(array.get(), static_cast<int32_t>(i), qwl::Value(elements[i]));
        return array;
    }
};

TEST_F(Scripts, TheTableHoldsTheChunksSlotsAndFindsThemByName)
{
    Load(Game());
    // The empty slot counts too, so the slot numbers from the file stay valid.
    ASSERT_EQ(Script_Count(), 6);
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_EQ(Script_Get(6), nullptr);
    EXPECT_EQ(Script_Get(-1), nullptr);
    EXPECT_EQ(CScript_GetCodeIndex(Script_Get(2)), 2);
    // The constructor mark is bit 31, the sign bit of the code index, so 3 with the mark set reads
    // as a negative number.
    EXPECT_LT(CScript_GetCodeIndex(Script_Get(3)), 0) << "a constructor";
    std::vector<int32_t> ids;
    Script_ListIds(&ids);
    // An id is 100000 plus the slot, and the list includes the id of the empty slot 1.
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004, 100005}));

    struct {
        int32_t indexOrId;
        bool exists;
        const char* name;
    } const slots[] = {
        {0, true, "qwl_GlobalScript_first"},
        {100000, true, "qwl_GlobalScript_first"},
        {2, true, "sum"},  // the script prefix is left out
        {1, false, "<undefined>"},
        {100001, false, "<undefined>"},
        {100006, false, "<undefined>"},
        {-1, false, "<undefined>"},
    };
    for (const auto& slot : slots) {
        EXPECT_EQ(Script_Exists(slot.indexOrId), slot.exists) << slot.indexOrId;
        EXPECT_STREQ(Script_GetName(slot.indexOrId), slot.name) << slot.indexOrId;
    }

    // Script_FindIndex wants the full name, while Script_FindIdByName also takes it without the
    // script prefix: "sum" has no index by that search but has id 100002. The prefix alone and the
    // beginning of a name match nothing.
    struct {
        const char* name;
        int32_t index;
        int32_t id;
    } const names[] = {
        {"qwl_Script_sum", 2, 100002},
        {"sum", -1, 100002},
        {"qwl_GlobalScript_second", 4, 100004},
        {"second", -1, -1},  // only the script prefix may be left out
        {"qwl_Script_", -1, -1},
        {"su", -1, -1},
    };
    for (const auto& name : names) {
        EXPECT_EQ(Script_FindIndex(name.name), name.index) << name.name;
        EXPECT_EQ(Script_FindIdByName(name.name), name.id) << name.name;
    }

    // The built-in table's search finds scripts first, by full name.
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find("qwl_Script_sum", &id));
    // The result is the script's id and not its slot, so it cannot be mistaken for the built-in
    // with index 2.
    EXPECT_EQ(id, 100002);
}

TEST_F(Scripts, ABrokenChunkFailsTheLoadAndLeavesNoTable)
{
    // The chunk is the file's first: its data starts at byte 16.
    constexpr uint32_t kChunkStart = 16;
    gamedata::GameDataWriter writer;
    // One script gives the smallest chunk with all its parts: the count, one offset, and an entry
    // with a name offset and a code index.
    const uint32_t chunkLength = gamedata::WriteScripts(writer, {gamedata::ScriptDescription{"a", 0}}).Size();
    const std::vector<uint8_t> good = writer.Finish();
    const auto fileSize = static_cast<uint32_t>(good.size());
    // Each case spoils one word. A count of 4 would need 4 + 4 * 4 = 20 bytes for itself and its
    // offsets, more than this chunk holds. An entry at fileSize - 4 has its first word inside the
    // file, while its second would start exactly at the end.
    struct Case {
        const char* what;
        uint32_t wordAt;  // in the chunk: 0 the count, 4 the entry offset, 8 the entry's name offset
        uint32_t value;
    } const cases[] = {
        {"a count beyond the chunk", 0, 4},
        {"an entry outside the file", 4, 0xfffffffc},
        {"an entry whose second word is past the end", 4, fileSize - 4},
        {"a name outside the file", 8, fileSize},
    };
    for (const Case& c : cases) {
        // A fresh copy of the good bytes for each case, so that the changed word is the one cause
        // of the failure.
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[kChunkStart + c.wordAt], &c.value, 4);
        const ChunkView view{bytes.data(), fileSize, kChunkStart, chunkLength, ChunkTag("SCPT")};
        EXPECT_FALSE(Script_LoadChunk(view)) << c.what;
        EXPECT_TRUE(GameData_Failed()) << c.what;
        EXPECT_EQ(Script_Count(), 0) << c.what;
    }
    // The untouched bytes come last: they show that the loads fail because of the changed words,
    // and that a failed load does not prevent a later one.
    const ChunkView view{good.data(), fileSize, kChunkStart, chunkLength, ChunkTag("SCPT")};
    ASSERT_TRUE(Script_LoadChunk(view));
    EXPECT_STREQ(Script_SlotName(0), "a");
}

// Uses the parser alone, so it needs neither the fixture nor a loaded game.
TEST(ScriptsDescription, JsonListsScriptsWithHolesAndGlobalInits)
{
    gamedata::GameDescription description;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"scripts": [{"name": "qwl_Script_a", "code": 2}, null, {"name": "make", "code": 3, "constructor": true}],
            "global_inits": [0, 4]})",
        &description, &error))
        << error;
    ASSERT_EQ(description.scripts.size(), 3u);
    EXPECT_EQ(description.scripts[0]->name, "qwl_Script_a");
    EXPECT_EQ(description.scripts[0]->codeIndex, 2u);
    // A null in the list becomes an empty slot, which keeps the numbers of the scripts after it.
    EXPECT_FALSE(description.scripts[1].has_value());
    // Code 3 of a constructor is stored with bit 31 set, the form that the script table reads.
    EXPECT_EQ(description.scripts[2]->codeIndex, 0x80000003u);
    EXPECT_EQ(description.globalInits, (std::vector<uint32_t>{0, 4}));

    // In turn: a script without a name, a script with an unknown key, a negative code number, and
    // an object where a list belongs.
    for (const char* mistake : {R"({"scripts": [{"code": 1}]})", R"({"scripts": [{"name": "a", "index": 1}]})",
                                R"({"global_inits": [-1]})", R"({"scripts": {}})"}) {
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(mistake, &ignored, &error)) << mistake;
    }
}

TEST_F(Scripts, PreparationRunsTheGlobalInitCodeInOrderUntilTheGameEnds)
{
    // These are code indexes, not script slots: 1 is the second routine, 0 the first and 4 the one
    // that ends the game. The final 0 would log "first" again if it ran.
    Load(Game({1, 0, 4, 0}));
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_log, "second first end");  // the last one is never run
    // Self and other are both the global object in every initialisation routine.
    for (OVObjectBase* selfOrOther : g_initSelves) EXPECT_EQ(selfOrOther, g_pGlobalObject);
    EXPECT_EQ(Script_Get(2)->m_pScriptRow, &s_rows[2]);
    EXPECT_EQ(Script_Get(3)->m_pScriptRow, &s_rows[3]) << "bit 31 of the code index names the same row";
    EXPECT_EQ(Script_FindByFunction(qwl_Script_sum), Script_Get(2));
    // The search by code compares the whole stored number, so the constructor bit has to be passed
    // along.
    EXPECT_EQ(Script_FindByCode(3 | 0x80000000), Script_Get(3));
    // Code entry 5 exists, but no script was described for it.
    EXPECT_EQ(Script_FindByCode(5), nullptr);
}

TEST_F(Scripts, AScriptWithoutACompiledRowStopsPreparation)
{
    // The global initialisation code is listed so that the empty log below shows the check comes
    // before any of it runs.
    gamedata::GameDescription game = Game({0});
    // Code 40 lies beyond the six compiled rows, so the script cannot be matched with a function.
    game.scripts.push_back(gamedata::ScriptDescription{"qwl_Script_lost", 40});
    Load(game);
    // A search from the end limited to position 0 succeeds only if the message starts with this
    // text; what follows is not compared.
    EXPECT_EQ(ErrorOf([] { Script_Prepare(); }).rfind("COMPILATION ERROR in Script: qwl_Script_lost\n", 0), 0u);
    EXPECT_EQ(g_log, "") << "no global initialisation code runs";
}

TEST_F(Scripts, MethodsOfAScriptShareItsStaticsAndAConstructorsMethodsConstruct)
{
    Load(Game());
    ASSERT_TRUE(Script_Prepare());
    qwl::Value sum;
    qwl::Value point;
    // The method is made from the function's address. Preparation has to come first, since it ties
    // the scripts to their compiled rows.
    RValue_SetNewMethod(sum.get(), qwl_Script_sum, nullptr);
    RValue_SetNewMethod(point.get(), qwl_Script_point, nullptr);
    // The flag follows the script's constructor bit: slot 2 does not have it and slot 3 does.
    EXPECT_EQ(sum->obj->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    EXPECT_NE(point->obj->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    ASSERT_NE(CScript_GetPrototype(Script_Get(2)), nullptr);
    EXPECT_EQ(static_cast<CScriptRef*>(sum->obj)->m_pStatics, CScript_GetPrototype(Script_Get(2)));

    // static_get reads a script reference as the function id it holds: the
    // script's id, or its name's asset reference, gives its statics; one
    // holding 2 names built-in 2, which has none.
    qwl::Value byId;
    RValue_InitRefTyped(byId.get(), REFTYPE_SCRIPT, 100002);
    qwl::Value name("qwl_Script_sum");
    qwl::Value byName;
    Call("asset_get_index", &byName, {&name});
    qwl::Value builtin;
    RValue_InitRefTyped(builtin.get(), REFTYPE_SCRIPT, 2);
    qwl::Value statics;
    for (qwl::Value* script : {&byId, &byName}) {
        Call("static_get", &statics, {script});
        ASSERT_EQ(RValue_Kind(statics.get()), VALUE_OBJECT);
        EXPECT_EQ(statics->obj, CScript_GetPrototype(Script_Get(2)));
    }
    Call("static_get", &statics, {&builtin});
    EXPECT_EQ(RValue_Kind(statics.get()), VALUE_UNDEFINED);

    // A constructor's method value holds no members, and instanceof finds no
    // instance test on it.
    EXPECT_EQ(point->obj->m_pVariables == nullptr ? 0 : point->obj->m_pVariables->Count(), 0);
    qwl::Value made;
    RValue_SetNewStruct(made.get());
    qwl::Value answer;
    EXPECT_EQ(ErrorOf([&] { Call("@@instanceof@@", &answer, {&point, &made}); }),
              "Trying to find instances of something which isn't a function (1)");
}

TEST_F(Scripts, ScriptExecuteRunsTheScriptWithItsArguments)
{
    Load(Game());
    ASSERT_TRUE(Script_Prepare());

    qwl::Value result;
    RValue arguments[2];
    RValue_InitReal(&arguments[0], 2);
    RValue_InitReal(&arguments[1], 5);
    EXPECT_TRUE(Script_Execute(100002, nullptr, nullptr, 2, result.get(), arguments));
    // The script adds its arguments: 2 + 5.
    EXPECT_EQ(Real(result.get()), 7);
    // Slot 1 is empty and 100006 is one past the last id; both are refused with a false result and
    // not with an error.
    EXPECT_FALSE(Script_Execute(1, nullptr, nullptr, 0, result.get(), nullptr)) << "an empty slot";
    EXPECT_FALSE(Script_Execute(100006, nullptr, nullptr, 0, result.get(), nullptr));

    // Through the built-in: by id, by script reference and by method; the
    // running frame's argument count is the script's own meanwhile.
    qwl::Value method;
    RValue_SetNewMethod(method.get(), qwl_Script_sum, nullptr);
    qwl::Value reference;
    RValue_InitRefTyped(reference.get(), REFTYPE_SCRIPT, 100002);
    qwl::Value byId(100002.0);
    // The asset reference of the script's name calls the script, not the
    // built-in with its slot's number, and names it back.
    qwl::Value name("qwl_Script_sum");
    qwl::Value byName;
    Call("asset_get_index", &byName, {&name});
    ASSERT_EQ(RValue_Kind(byName.get()), VALUE_REF);
    qwl::Value back;
    Call("script_get_name", &back, {&byName});
    EXPECT_STREQ(Text(back.get()), "sum");
    for (qwl::Value* script : {&byId, &reference, &method, &byName}) {
        // The powers of two add up to 7 and would give another sum if one went missing or came
        // twice. The script itself is the first of four arguments and is not passed on, hence the
        // counts of 3 below.
        qwl::Value one(1.0), two(2.0), four(4.0);
        // A marker for the outer frame: the script must see its own count of 3, and the 9 must be
        // back afterwards.
        g_CurrentArgumentCount = 9;
        Call("script_execute", &result, {script, &one, &two, &four});
        EXPECT_EQ(Real(result.get()), 7);
        EXPECT_EQ(g_sumArgumentCount, 3);
        EXPECT_EQ(g_sumFrameCount, 3);
        EXPECT_EQ(g_CurrentArgumentCount, 9);
    }
}

TEST_F(Scripts, ScriptExecuteRunsABuiltinIndexWithTheRemainingArguments)
{
    Load(Game());
    Builtin_Register("record_arguments", RecordArguments, -1);
    // The new row is the last one. Its index is below 100000, so script_execute treats it as a
    // built-in.
    const int32_t recorder = Builtin_Count() - 1;
    qwl::Value index(static_cast<double>(recorder));
    qwl::Value text("x");
    qwl::Value result;
    Call("script_execute", &result, {&index, &text});
    // Two arguments went in; the index is taken off and the text alone reaches the built-in.
    EXPECT_EQ(Real(result.get()), 1);
    ASSERT_EQ(g_builtinArguments.size(), 1u);
    EXPECT_EQ(g_builtinArguments[0], "x");
    // The recorder counts as the running built-in here, unlike in a call through
    // script_execute_ext.
    EXPECT_EQ(g_builtinRow, Builtin_Row(recorder));

    // The values lie at the edges of the two ranges, built-in rows from 0 and script ids from
    // 100000, plus the empty slot between valid ids. All of them give one message.
    struct {
        const char* why;
        double script;
    } const missing[] = {
        {"past the built-ins", static_cast<double>(Builtin_Count())},
        {"the last index below the scripts", 99999},
        {"an empty slot", 100001},
        {"past the scripts", 100006},
        {"a negative index", -1},
    };
    for (const auto& m : missing) {
        qwl::Value script(m.script);
        EXPECT_EQ(ErrorOf([&] { Call("script_execute", &result, {&script}); }),
                  "Trying to execute non-existing script.")
            << m.why;
    }
}

TEST_F(Scripts, ScriptExecuteExtPassesARangeOfTheArray)
{
    Load(Game());
    ASSERT_TRUE(Script_Prepare());
    qwl::Value sum(100002.0);
    // Each element has its own decimal place, so a sum shows which elements were passed: 110 means
    // the last two.
    qwl::Value array = Array({1, 10, 100});
    // The offset starts at 0 and the count takes the rest of the array when they are left out.
    // With offset 1, a count of 5 is cut to the two elements that remain and gives 110. A negative
    // count passes nothing.
    struct Case {
        std::vector<double> offsetAndCount;
        int32_t argc;
        double result;
    } const cases[] = {
        {{}, 3, 111},    {{0}, 3, 111},    {{1}, 2, 110},   {{3}, 0, 0},  // offset = length: no arguments
        {{1, 1}, 1, 10}, {{1, 5}, 2, 110}, {{0, -2}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<qwl::Value> extra;
        for (double number : c.offsetAndCount) extra.emplace_back(number);
        std::vector<qwl::Value*> arguments = {&sum, &array};
        // Pointers are taken after the vector is complete, since adding to it could move its
        // values.
        for (qwl::Value& value : extra) arguments.push_back(&value);
        qwl::Value result;
        // Reset for each case, so that an expected count of 0 proves the script ran.
        g_sumArgumentCount = -1;
        Call("script_execute_ext", &result, arguments);
        EXPECT_EQ(g_sumArgumentCount, c.argc) << c.offsetAndCount.size();
        EXPECT_EQ(Real(result.get()), c.result);
    }
    // The array keeps its elements: the script got copies.
    EXPECT_EQ(array->arr->m_pItems[2].real, 100);

    // Only the script: no arguments.
    qwl::Value result;
    Call("script_execute_ext", &result, {&sum});
    EXPECT_EQ(g_sumArgumentCount, 0);
}

TEST_F(Scripts, ScriptExecuteExtRefusesWhatItCannotRun)
{
    Load(Game());
    ASSERT_TRUE(Script_Prepare());
    Builtin_Register("record_arguments", RecordArguments, -1);
    qwl::Value sum(100002.0);
    qwl::Value array = Array({1, 10, 100});
    // The array has three elements and an offset of 3 is still allowed, so -1 and 4 are the
    // nearest offsets that are refused.
    qwl::Value before(-1.0), after(4.0), number(3.0), recorder(static_cast<double>(Builtin_Count() - 1));
    qwl::Value result;
    g_sumArgumentCount = -1;
    EXPECT_EQ(ErrorOf([&] {
                  Call("script_execute_ext", &result, {&sum, &array, &before});
              }),
              "array base offset -1 is out of range 0..3");
    EXPECT_EQ(ErrorOf([&] {
                  Call("script_execute_ext", &result, {&sum, &array, &after});
              }),
              "array base offset 4 is out of range 0..3");
    EXPECT_EQ(ErrorOf([&] {
                  Call("script_execute_ext", &result, {&sum, &number});
              }),
              "script_execute_ext : argument 2 is not an array");
    // All three refusals came before the script was started, so its count is untouched.
    EXPECT_EQ(g_sumArgumentCount, -1) << "nothing ran";

    // A built-in index gets the elements; the running built-in stays script_execute_ext.
    int32_t executeExt = -1;
    // The index is looked up to compare rows: the recorder notes the current row, and that must be
    // this one and not its own.
    ASSERT_TRUE(Builtin_Find("script_execute_ext", &executeExt));
    Call("script_execute_ext", &result, {&recorder, &array});
    // The three array elements arrived as three arguments.
    EXPECT_EQ(Real(result.get()), 3);
    EXPECT_EQ(g_builtinRow, Builtin_Row(executeExt));
}

TEST_F(Scripts, WithoutArgumentsThereIsNoScriptToExecute)
{
    Load(Game());
    qwl::Value result;
    // An empty argument list gives the same message as a missing script, so the first argument is
    // not read when there is none.
    for (const char* name : {"script_execute", "script_execute_ext"})
        EXPECT_EQ(ErrorOf([&] { Call(name, &result, {}); }), "Trying to execute non-existing script.") << name;
}

TEST_F(Scripts, ScriptExistsAndScriptGetName)
{
    Load(Game());
    ASSERT_TRUE(Script_Prepare());
    qwl::Value result;

    qwl::Value sprite;
    // The index is the id of an existing script, so the type of the reference is what makes the
    // answer 0.
    RValue_InitRefTyped(sprite.get(), REFTYPE_SPRITE, 100000);
    struct {
        qwl::Value script;
        double exists;
    } existsCases[] = {
        {qwl::Value(100000.0), 1}, {qwl::Value(100001.0), 0},  // slot 1 is empty
        {qwl::Value(2.0), 1},                                  // a number below 100000 is an index
        {qwl::Value(), 0},         {qwl::Value(sprite), 0},    // quietly
    };
    for (auto& c : existsCases) {
        Call("script_exists", &result, {&c.script});
        EXPECT_EQ(Real(result.get()), c.exists) << RValue_KindName(c.script.get());
    }

    int32_t showDebugMessage = -1;
    // A built-in from the runner's own table, whose index depends on registration and is therefore
    // looked up.
    ASSERT_TRUE(Builtin_Find("show_debug_message", &showDebugMessage));
    qwl::Value method;
    RValue_SetNewMethod(method.get(), qwl_Script_sum, nullptr);
    // A number below 100000 that is no built-in gives "<unknown>". Negative numbers, empty slots
    // and ids past the end give "<undefined>". A script id gives the name without its prefix,
    // while a method keeps the full name.
    struct {
        qwl::Value script;
        const char* name;
    } nameCases[] = {
        {qwl::Value(static_cast<double>(showDebugMessage)), "show_debug_message"},
        {qwl::Value(100002.0), "sum"},
        {qwl::Value(123456.0), "<undefined>"},
        {qwl::Value(100001.0), "<undefined>"},
        {qwl::Value(-1.0), "<undefined>"},
        {qwl::Value(99999.0), "<unknown>"},
        {qwl::Value(method), "qwl_Script_sum"},  // a method's name is the full name
    };
    for (auto& c : nameCases) {
        Call("script_get_name", &result, {&c.script});
        EXPECT_STREQ(Text(result.get()), c.name);
    }
    // Asking for the name above also stored it in the method object; the case holds a copy of the
    // value that refers to the same object.
    EXPECT_STREQ(static_cast<CScriptRef*>(method->obj)->m_pName, "qwl_Script_sum") << "cached in the method";

    qwl::Value array = Array({1});
    EXPECT_EQ(ErrorOf([&] { Call("script_get_name", &result, {&array}); }), "unhandled type for JS_IsCallable 2");
}

}  // namespace scripts_test
