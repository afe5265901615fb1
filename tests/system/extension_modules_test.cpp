// Native extension modules: where they load from, definitions and calls of
// every shape, release and renewal, the packages' binding and entry call,
// initialisation, load diagnosis and the external_* built-ins. The modules
// are the in-tree test builds, copied into a game folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/collections/async_queue.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_records.h"
#include "runner/system/extension_runtime.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/system/extension_chunk.h"

namespace extension_modules_test {

namespace fs = std::filesystem;

// Drives the DLL_* routines and the external_* built-ins against real shared objects and checks
// their results, the stored records and the console text. The fixture points the runner's globals
// at a scratch folder, with the data folder inside it, and places mod.so there before each test. A
// test usually defines a routine to get an index, calls it through external_call, then uses Probe
// to open the same file and read what the module recorded. Because that state lives in globals and
// in loaded modules, TearDown puts the globals back and resets the DLL table before it closes the
// test's own handles.
const bool kNumbers[16] = {};
// A true flag marks a text argument and false a number, so this pair shows up in the log as [1,
// 0].
const bool kTextNumber[2] = {true, false};

class ExtensionModules : public test_support::RunnerTest, public test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    void SetUp() override
    {
        m_savedDebug = g_DebugConsole;
        m_savedOutput = g_OutputConsole;
        g_DebugConsole = &m_debug;
        g_OutputConsole = &m_output;
        // Only the path of game.win matters, as it decides the game folder; SetUp does not create
        // the file.
        m_gameFile = m_folder.File("game.win");
        m_savedGameFile = g_GameFile;
        g_GameFile = m_gameFile.data();
        // Has to follow the change of g_GameFile, so that the folder is worked out again from the
        // new path.
        Runner_ForgetGameFolder();
        // A save area of the test's own, under the game name "Corvellan".
        const char* data = std::getenv("XDG_DATA_HOME");
        // The one-byte text "\x01" records that the variable was not set. An empty string could
        // not do this, since a variable may be set and empty.
        m_savedData = data != nullptr ? data : "\x01";
        setenv("XDG_DATA_HOME", m_folder.File("data").c_str(), 1);
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = String_Duplicate("Corvellan");
        // Comes after both the data folder and the game name have changed, since the root has to
        // be found again from the new values.
        Runner_ForgetSaveAreaRoot();
        // Tests copy modules straight into this folder, so it has to exist beforehand.
        fs::create_directories(Runner_GetSaveAreaRoot());
        Place("extension_test_module.so", "mod.so");
    }
    void TearDown() override
    {
        if (m_savedData == "\x01")
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_savedData.c_str(), 1);
        String_Free(g_GameHeader.gameName);
        // The name was just freed, so the header must not keep the old pointer for the next test.
        g_GameHeader.gameName = nullptr;
        Runner_ForgetSaveAreaRoot();
        DLL_Reset();
        // Every Probe call and every load a test keeps adds one handle here, and each dlopen needs
        // its own dlclose.
        for (void* handle : m_handles) dlclose(handle);
        g_GameFile = m_savedGameFile;
        Runner_ForgetGameFolder();
        g_DebugConsole = m_savedDebug;
        g_OutputConsole = m_savedOutput;
    }

    void Place(const char* built, const std::string& as)
    {
        // Lets a module be placed under a name with subfolders.
        fs::create_directories(fs::path(m_folder.File(as.c_str())).parent_path());
        fs::copy_file(std::string(EXTENSION_TEST_MODULES) + built, m_folder.File(as.c_str()),
                      fs::copy_options::overwrite_existing);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a load looks at it.
        std::ofstream(m_folder.File(name.c_str()), std::ios::binary) << bytes;
    }
    // A routine of a placed module, as the test reads it back.
    template <typename T>
    T Probe(const char* file, const char* name)
    {
        // Opening a file that is already loaded gives the same module with one more reference.
        // That is why a probe sees the counters and texts left by the calls the runner made.
        void* handle = dlopen(m_folder.File(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << file;
        m_handles.push_back(handle);
        T routine = nullptr;
        void* address = handle != nullptr ? dlsym(handle, name) : nullptr;
        // dlsym returns a data pointer; copying its bytes gives the function pointer without a
        // cast between the two kinds.
        std::memcpy(&routine, &address, sizeof(routine));
        return routine;
    }
    int Calls(const char* file = "mod.so") { return Probe<int (*)()>(file, "probe_calls")(); }

    double CallReal(int32_t index, std::vector<test_support::BuiltinArg> args)
    {
        // external_call expects the index from the definition as its first argument, and as a real
        // number.
        args.insert(args.begin(), test_support::BuiltinArg(static_cast<double>(index)));
        return Num("external_call", std::move(args));
    }
    std::string CallText(int32_t index, std::vector<test_support::BuiltinArg> args)
    {
        args.insert(args.begin(), test_support::BuiltinArg(static_cast<double>(index)));
        qwl::Value value = Call("external_call", std::move(args));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string. The next line therefore checks the kind again before
        // it touches the text.
        EXPECT_EQ(RValue_Kind(value.get()), VALUE_STRING);
        return RValue_Kind(value.get()) == VALUE_STRING && value->str->m_pText != nullptr ? value->str->m_pText : "";
    }

    ScratchFolder m_folder{"corvellan_extensions"};
    // g_GameFile points into this string's buffer during a test, so it must not be changed or
    // resized after SetUp.
    std::string m_gameFile;
    char* m_savedGameFile = nullptr;
    test_support::CapturingConsole m_debug, m_output;
    tagIConsole* m_savedDebug = nullptr;
    tagIConsole* m_savedOutput = nullptr;
    std::vector<void*> m_handles;
    // The earlier XDG_DATA_HOME, or "\x01" when there was none.
    std::string m_savedData;
};

TEST_F(ExtensionModules, DefinitionsCallEveryShape)
{
    const bool join[2] = {true, true};
    const bool mix[3] = {false, true, false};
    // The flag array gives the argument kinds and the last parameter says whether the result is a
    // text. An index of 0 or more means success.
    const int32_t add = DLL_Define("mod.so", "add2", 0, 2, kNumbers, false);
    const int32_t mixed = DLL_Define("mod.so", "mix3", 0, 3, mix, false);
    const int32_t joined = DLL_Define("mod.so", "join2", 0, 2, join, true);
    const int32_t textOf = DLL_Define("mod.so", "text_of", 0, 1, kNumbers, true);
    const int32_t null = DLL_Define("mod.so", "null_text", 0, 0, kNumbers, true);
    const int32_t sum = DLL_Define("mod.so", "sum16", 0, 16, kNumbers, false);
    const int32_t sub = DLL_Define("mod.so", "sub2", 0, 2, kNumbers, false);
    const int32_t builtin = DLL_Define("mod.so", "builtin_sum", 0, 0, nullptr, false);
    for (int32_t index : {add, mixed, joined, textOf, null, sum, sub, builtin}) ASSERT_GE(index, 0);
    // The record keeps the form in which the routine was found, and sub2 is the one here that is
    // matched by a decorated name.
    EXPECT_EQ(DLL_GetFunction(sub)->form, DLL_FORM_DECORATED);
    EXPECT_EQ(DLL_GetFunction(builtin)->form, DLL_FORM_BUILTIN);

    EXPECT_EQ(CallReal(add, {2.5, 4.0}), 6.5);
    // The result fits 3*100 + 4*10 + 5, with the length of "four" in the middle, so each argument
    // must arrive in its own place and kind.
    EXPECT_EQ(CallReal(mixed, {3.0, qwl::Value("four"), 5.0}), 345.0);
    EXPECT_EQ(CallText(joined, {qwl::Value("a"), qwl::Value("b")}), "a+b");
    EXPECT_EQ(CallText(textOf, {7.0}), "7");
    // CallText turns a null text pointer into "", so this passes for either a null or an empty
    // result.
    EXPECT_EQ(CallText(null, {}), "");
    std::vector<test_support::BuiltinArg> sixteen;
    double expected = 0;
    for (int k = 0; k < 16; ++k) {
        sixteen.emplace_back(static_cast<double>(k + 1));
        // The arguments are 1 to 16, whose plain sum is 136, while the squares add up to 1496.
        // That fits a routine that weights each argument by its position, so two swapped arguments
        // would show.
        expected += (k + 1) * (k + 1);
    }
    EXPECT_EQ(CallReal(sum, sixteen), expected);
    // Index 15 is the last of the sixteen, so its value 16.0 shows that the far end of the list
    // arrived too.
    EXPECT_EQ(Probe<double (*)(int)>("mod.so", "probe_seen")(15), 16.0);
    EXPECT_EQ(CallReal(sub, {10.0, 4.0}), 6.0);
    // The built-in signature takes the arguments as they are, any count.
    EXPECT_EQ(CallReal(builtin, {1.0, 2.0, 3.0}), 6.0);
}

TEST_F(ExtensionModules, PointersNumbersAndWrongCounts)
{
    const bool mix[3] = {false, true, false};
    const int32_t mixed = DLL_Define("mod.so", "mix3", 0, 3, mix, false);
    const int32_t add = DLL_Define("mod.so", "add2", 0, 2, kNumbers, false);
    static const char kText[] = "pointer";
    RValue pointer;
    // A bare VALUE_PTR value, filled in by hand. The text is static, so its address stays valid
    // when the module is asked for it later.
    pointer.ptr = const_cast<char*>(kText);
    pointer.flags = 0;
    pointer.kind = VALUE_PTR;
    // The same pattern as 345 in the test above: 1*100 + 7*10 + 0, where 7 is the length of
    // "pointer".
    EXPECT_EQ(CallReal(mixed, {1.0, pointer, 0.0}), 170.0);
    // Compares addresses and not characters: the module must have received this very pointer, not
    // a copy of the text.
    EXPECT_EQ(Probe<const char* (*)()>("mod.so", "probe_seen_text")(), kText);
    // A pointer for a number arrives as 0.0; a text for a number too.
    EXPECT_EQ(CallReal(add, {pointer, 2.0}), 2.0);
    EXPECT_EQ(CallReal(add, {qwl::Value("9"), 2.0}), 2.0);
    // The module's own counter tells a refused call from one that ran and happened to return 0.0.
    const int before = Calls();
    EXPECT_EQ(CallReal(add, {1.0, 2.0, 3.0}), 0.0);
    EXPECT_EQ(Calls(), before);
    EXPECT_EQ(Num("external_call", {-1.0}), -1.0);
    // Without even the index there is nothing to call: -1, and no argument read.
    EXPECT_EQ(Num("external_call", {}), -1.0);
}

TEST_F(ExtensionModules, DefiningTwiceReusesTheRecordWithTheNewFlags)
{
    const int32_t first = DLL_Define("mod.so", "join2", 0, 2, kNumbers, true);
    const bool texts[2] = {true, true};
    const int32_t second = DLL_Define("mod.so", "join2", 0, 2, texts, true);
    // A second definition with the same module and name must not add a record, or indexes already
    // held by a game would point at outdated flags.
    EXPECT_EQ(first, second);
    EXPECT_EQ(DLL_GetFunction(second)->argumentFlags[0], 1u);
    EXPECT_EQ(DLL_GetFunction(second)->argumentFlags[1], 1u);
}

TEST_F(ExtensionModules, ArgumentLimitsAndMissingRoutinesAreLogged)
{
    // One flag more than the limit, so the array covers the full count that is passed.
    bool texts[17] = {};
    // All flags are false here, so only the count can be the reason for the refusal.
    EXPECT_EQ(DLL_Define("mod.so", "sum16", 0, 17, texts, false), -1);
    EXPECT_NE(m_debug.text.find("function sum16 has too many parameters (limit 16) - has 17"), std::string::npos);
    // Five arguments are within the limit of 16; the single text at index 2 is what makes the
    // definition fail.
    texts[2] = true;
    EXPECT_EQ(DLL_Define("mod.so", "sum16", 0, 5, texts, false), -1);
    EXPECT_NE(m_debug.text.find("function sum16 has more than 4 parameters and they are not all numbers"),
              std::string::npos);
    EXPECT_EQ(DLL_Define("mod.so", "absent", 0, 2, kTextNumber, false), -1);
    // A missing routine is reported on the output console, while the two limits above go to the
    // debug console.
    EXPECT_NE(m_output.text.find("Could not find function \"absent\""), std::string::npos);
    EXPECT_NE(m_output.text.find("with argument types [1, 0]."), std::string::npos);
}

TEST_F(ExtensionModules, RegisterCallbacksHandsOverFourRoutines)
{
    // The test makes no external_call at all, so the four routines must be handed over while this
    // name is being defined.
    ASSERT_GE(DLL_Define("mod.so", "ext_RegisterCallbacks_v2", 0, 4, kNumbers, false), 0);
    void* post = nullptr;
    // The typed variable fixes the exact signature of AsyncEvent_Post, and the copy below turns it
    // into the void* that the probe returns.
    HTTP_REQ_CONTEXT* (*routine)(int32_t, int32_t) = AsyncEvent_Post;
    std::memcpy(&post, &routine, sizeof(post));
    EXPECT_EQ(Probe<void* (*)(int)>("mod.so", "probe_callback")(0), post);
    EXPECT_NE(Probe<void* (*)(int)>("mod.so", "probe_callback")(3), nullptr);
}

TEST_F(ExtensionModules, ModulesLoadFromTheSaveAreaThenTheGameFolderElseAsNamed)
{
    const auto loaded = [&](const std::string& name) {
        std::string path;
        // The last parameter receives the path that was used. A module loaded directly like this
        // is the test's to close, hence the entry in m_handles.
        void* module = DLL_Load(name.c_str(), "f", false, &path);
        EXPECT_NE(module, nullptr) << name << m_output.text;
        if (module != nullptr) m_handles.push_back(module);
        return path;
    };
    const std::string saveArea = Runner_GetSaveAreaRoot();
    // mod.so now lies in both folders, which makes the order of the search visible; written.so
    // exists only in the save area.
    for (const char* name : {"written.so", "mod.so"})
        fs::copy_file(m_folder.File("mod.so"), saveArea + name, fs::copy_options::overwrite_existing);
    Place("extension_test_module.so", "beside.so");
    // A second scratch folder, outside both searched places, for the case of a full path.
    ScratchFolder elsewhere("corvellan_extensions_elsewhere");
    fs::copy_file(m_folder.File("mod.so"), elsewhere.File("planted.so"));
    const struct {
        std::string name;
        std::string path;
    } cases[] = {
        {"written.so", saveArea + "written.so"},                       // a module the game wrote
        {"mod.so", saveArea + "mod.so"},                               // the save area before the game's folder
        {"beside.so", m_folder.File("beside.so")},                     // the game's folder
        {elsewhere.File("planted.so"), elsewhere.File("planted.so")},  // in neither: as named
        {"libm.so.6", "libm.so.6"},                                    // a bare name through the system's search
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.name), c.path) << c.name;

    // The list of the start before graphics takes a module of the save area too.
    fs::copy_file(m_folder.File("mod.so"), saveArea + "pre.so");
    // absent.so lies in neither folder and has to be passed over for pre.so to start.
    Extension_PreGraphicsInit("absent.so|pre.so", "PreGraphicsInitialisation", "saved");
    // Probe looks only in the game folder, so the save area's copy is opened and read by hand
    // here.
    void* pre = dlopen((saveArea + "pre.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pre, nullptr);
    m_handles.push_back(pre);
    void* calls = dlsym(pre, "probe_pregraphics_calls");
    ASSERT_NE(calls, nullptr);
    int (*probe)() = nullptr;
    std::memcpy(&probe, &calls, sizeof probe);
    EXPECT_EQ(probe(), 1);
}

TEST_F(ExtensionModules, ADllNameFindsItsSharedObjectAndItsSibling)
{
    // The file's name differs from the one asked for: plain.dll has to lead to libplain.so.
    Place("extension_test_module.so", "libplain.so");
    EXPECT_GE(DLL_Define("plain.dll", "add2", 0, 2, kNumbers, false), 0);
    // The first name does not load; the "_x64" sibling does, under the first name's path.
    Write("sib.dll", "he is not a module, only text of some length to pass the size checks of the diagnosis....");
    // A real shared object despite its ending, so it loads once the text file sib.dll has failed.
    Place("extension_test_module.so", "sib_x64.dll");
    const int32_t index = DLL_Define("sib.dll", "add2", 0, 2, kNumbers, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(DLL_GetFunction(index)->path, m_folder.File("sib.dll"));
    EXPECT_EQ(CallReal(index, {1.0, 1.0}), 2.0);
}

TEST_F(ExtensionModules, FreeReleasesByPathAndARenewedDefinitionBindsAfresh)
{
    const int32_t index = DLL_Define("mod.so", "add2", 0, 2, kNumbers, false);
    Call("external_free", {qwl::Value("mod.so")});  // not the resolved path: nothing released
    EXPECT_NE(DLL_GetFunction(index)->module, nullptr);
    Call("external_free", {qwl::Value(m_folder.File("mod.so").c_str())});
    EXPECT_EQ(DLL_GetFunction(index)->module, nullptr);
    // The record outlives its module: the index stays valid, but a call through it gives 0.0 and
    // runs nothing.
    EXPECT_EQ(CallReal(index, {1.0, 2.0}), 0.0);
    // Defining it again returns the same index and binds the module anew, so indexes already
    // handed out work again.
    EXPECT_EQ(DLL_Define("mod.so", "add2", 0, 2, kNumbers, false), index);
    EXPECT_EQ(CallReal(index, {1.0, 2.0}), 3.0);
}

TEST_F(ExtensionModules, LoadFailuresAreDiagnosed)
{
    // Only the fields the diagnosis reads are filled in; the 200 bytes leave room for the PE
    // header at 128.
    std::string pe(200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    // Byte 60 starts the little-endian offset of the PE header. The bytes after it are zero, so it
    // reads as 128.
    pe[60] = static_cast<char>(128);
    std::memcpy(&pe[128], "PE\0\0", 4);
    // The machine type follows the signature, low byte first: 0x64 then 0xaa gives 0xaa64, which
    // is the 43620 in the expected message.
    pe[132] = static_cast<char>(0x64);
    pe[133] = static_cast<char>(0xaa);
    Write("arm.dll", pe);
    // Starts with "he", bytes 0x68 and 0x65, which read as a little-endian word give the 0x6568 of
    // the diagnosis.
    Write("text.dll", std::string("hello, this is a text file and no module at all; long enough to be read whole."));
    // Has the right signature but is only two bytes long, so the size is what must be reported.
    Write("tiny.dll", "MZ");
    fs::create_directories(m_folder.File("folder.dll"));
    struct Case {
        const char* file;
        const char* diagnosis;
    };
    const Case cases[] = {
        {"arm.dll", ". Machine type mismatch - DLL is type 43620 (ARM64), game is type 34404 (x64/AMD64)."},
        {"text.dll", ". The file is not a valid DLL (expected a 0x5a4d signature, got 0x6568).\n"},
        {"tiny.dll", ". The file is too small to be a valid DLL."},
        {"folder.dll", ". Path points to a directory, not a file."},
        {"gone.dll", ". File doesn't exist."},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the searches below.
        m_output.text.clear();
        EXPECT_EQ(DLL_Load(c.file, "fn", false, nullptr), nullptr) << c.file;
        EXPECT_NE(m_output.text.find("for function \"fn\" failed"), std::string::npos) << m_output.text;
        EXPECT_NE(m_output.text.find(c.diagnosis), std::string::npos) << m_output.text;
    }
}

TEST_F(ExtensionModules, ExternalDefineChecksItsArguments)
{
    struct Case {
        std::vector<double> types;
        // Kept apart from types.size() so that a case can announce 3 arguments and pass only two
        // types.
        int32_t count;  // n as passed
        const char* error;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1}, 5, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{0, 0, 0, 0, 2}, 5, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{0, 1}, 3, "Wrong number of arguments to external_define()"},
        {std::vector<double>(17, 0), 17, "DLL functions can have at most 16 arguments"},
    };
    // With more than four arguments, type 2 is refused just like type 1, although the loop further
    // down shows it stored as a number flag.
    for (const Case& c : cases) {
        std::vector<test_support::BuiltinArg> args = {qwl::Value("mod.so"), qwl::Value("add2"), 0.0, 0.0,
                                                      static_cast<double>(c.count)};
        for (double type : c.types) args.emplace_back(type);
        EXPECT_EQ(ErrorOf("external_define", std::move(args)), c.error);
    }
    // Types 0 and 1: a number then a text; 2 and 1 the same.
    for (double firstType : {0.0, 2.0}) {
        // After the module and the name come 0.0, the result type 1 for text, the count 2 and one
        // type for each argument.
        const double index = Num("external_define", {qwl::Value("mod.so"), qwl::Value("join2"), 0.0, 1.0, 2.0,
                                                     firstType, 1.0});
        ASSERT_GE(index, 0);
        const DLL_RFunction* record = DLL_GetFunction(static_cast<int32_t>(index));
        EXPECT_EQ(record->argumentFlags[0], 0u);
        EXPECT_EQ(record->argumentFlags[1], 1u);
        EXPECT_EQ(record->resultFlag, 1u);
    }
    // DLL_Define answers -1 for a missing routine; the built-in raises an error instead.
    EXPECT_EQ(ErrorOf("external_define", {qwl::Value("mod.so"), qwl::Value("absent"), 0.0, 0.0, 0.0}),
              "Error defining an external function.");
}

TEST_F(ExtensionModules, PreGraphicsStartRunsTheFirstModuleOfTheListThatExists)
{
    Place("extension_test_module.so", "pre.so");
    // The empty entries and absent.so are skipped. pre.so is the first that exists, so mod.so
    // behind it must not be started.
    Extension_PreGraphicsInit("|absent.so||pre.so|mod.so", "PreGraphicsInitialisation", "hello");
    EXPECT_EQ(Probe<int (*)()>("pre.so", "probe_pregraphics_calls")(), 1);
    EXPECT_STREQ(Probe<const char* (*)()>("pre.so", "probe_pregraphics_text")(), "hello");
    // This probe may be what loads mod.so; a count of 0 shows that its start routine was not run.
    EXPECT_EQ(Probe<int (*)()>("mod.so", "probe_pregraphics_calls")(), 0);

    // Nothing of the list exists.
    for (const char* list : {"", "absent.so", "a.so|b.so"}) {
        m_debug.text.clear();
        Extension_PreGraphicsInit(list, "PreGraphicsInitialisation", "");
        // The message repeats the list exactly as it was passed, even when it is empty.
        EXPECT_EQ(m_debug.text, "Failed to initialized extension, tried files: " + std::string(list) + ".\n") << list;
    }

    // A module without the routine: -1, nothing runs. Switching external
    // calls off (-ext) stops the calls game code makes, not this start.
    EXPECT_EQ(DLL_RunPreGraphicsInit("pre.so", "no_such_routine", ""), -1);
    g_RunnerOptions.externalCallsOff = true;
    EXPECT_EQ(DLL_RunPreGraphicsInit("pre.so", "PreGraphicsInitialisation", "again"), 0);
    // Reset before the checks, since the options are global and would otherwise affect later
    // tests.
    g_RunnerOptions.externalCallsOff = false;
    // Two and not three: the attempt with the unknown routine name did not count as a start.
    EXPECT_EQ(Probe<int (*)()>("pre.so", "probe_pregraphics_calls")(), 2);
    EXPECT_STREQ(Probe<const char* (*)()>("pre.so", "probe_pregraphics_text")(), "again");
}

}  // namespace extension_modules_test
