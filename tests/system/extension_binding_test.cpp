// The declared packages bound to the test modules: which files and packages
// are bound, the entry call with the interface table, initialisation and
// finalisation, and the interface's slots as a module sees them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_url_load.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_interface.h"
#include "runner/system/extension_records.h"
#include "runner/system/extension_runtime.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/system/extension_chunk.h"
#include "tools/gamedata/image_fixtures.h"

namespace extension_binding_test {

namespace fs = std::filesystem;
using extension_chunk::Function;
using extension_chunk::Package;

// Runs each test in a scratch game folder with its own copies of the test modules. Prepare loads a
// built chunk and binds its packages; Probe and Slot then open the same module again to read its
// counters or to fetch an entry of the interface table it was given. Run turns an error raised
// while initialising or finalising into text.
class ExtensionBinding : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_savedDebug = g_DebugConsole;
        m_savedOutput = g_OutputConsole;
        g_DebugConsole = &m_debug;
        g_OutputConsole = &m_output;
        m_gameFile = m_folder.File("game.win");
        m_savedGameFile = g_GameFile;
        // The global points into m_gameFile's own characters, so that string must not change until
        // TearDown puts the old pointer back.
        g_GameFile = m_gameFile.data();
        // The folder worked out from the game file is remembered, so it has to be forgotten after
        // each change of g_GameFile, here and in TearDown.
        Runner_ForgetGameFolder();
        // Two copies of one module. Being separate files, they are loaded as separate objects with
        // their own static data, which lets the probes tell which of them was entered.
        for (const char* name : {"mod.so", "mod2.so"})
            fs::copy_file(std::string(EXTENSION_TEST_MODULES) + "extension_test_module.so", m_folder.File(name));
        fs::copy_file(std::string(EXTENSION_TEST_MODULES) + "extension_test_module_bare.so", m_folder.File("bare.so"));
    }
    void TearDown() override
    {
        DLL_Reset();
        // Each successful dlopen adds a reference, so each handle needs its own dlclose or the
        // module would stay loaded after the test.
        for (void* handle : m_handles) dlclose(handle);
        g_GameFile = m_savedGameFile;
        Runner_ForgetGameFolder();
        g_DebugConsole = m_savedDebug;
        g_OutputConsole = m_savedOutput;
    }

    // For a file that is already loaded dlopen returns the same object, so the probe sees the
    // state left by the runner's calls. A file that was not loaded is loaded here, with its static
    // data in its initial state.
    template <typename T>
    T Probe(const char* file, const char* name)
    {
        void* handle = dlopen(m_folder.File(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << file;
        m_handles.push_back(handle);
        T routine = nullptr;
        void* address = handle != nullptr ? dlsym(handle, name) : nullptr;
        // Copying the bytes avoids a cast from an object pointer to a function pointer, which
        // standard C++ does not guarantee. T may also be a data pointer.
        std::memcpy(&routine, &address, sizeof(routine));
        return routine;
    }
    template <typename T>
    T Slot(int slot)
    {
        // The address comes from the table the module itself received, so the tests call exactly
        // what a module would call. That table arrives with the entry call, so Prepare must
        // already have run with a package that binds mod.so.
        void* address = Probe<void* (*)(int)>("mod.so", "probe_slot")(slot);
        T routine = nullptr;
        std::memcpy(&routine, &address, sizeof(routine));
        return routine;
    }

    // Reads the packages and binds them.
    void Prepare(const std::vector<std::optional<Package>>& packages)
    {
        // Kept in a member, so the bytes behind the view outlast this call and stay in place for
        // the rest of the test.
        m_chunk = extension_chunk::Build(packages);
        Extension_Load(m_chunk.View());
        Extension_Prepare();
    }

    // The message an initialisation or finalisation raised, empty for none.
    std::string Run(bool initialise, bool* ok)
    {
        // Makes a raised error arrive as a C++ exception that can be caught here. It is switched
        // off again on both the normal and the caught path.
        g_ErrorsThrow = true;
        std::string message;
        try {
            *ok = initialise ? Extension_Initialise() : Extension_Finalise();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The exception carries a value that must be released, which is done only after the
            // message has been copied out of it.
            RValue_Release(&exception.value);
            *ok = false;
        }
        g_ErrorsThrow = false;
        return message;
    }

    ScratchFolder m_folder{"corvellan_extension_binding"};
    ChunkFile m_chunk;
    std::string m_gameFile;
    char* m_savedGameFile = nullptr;
    test_support::CapturingConsole m_debug, m_output;
    tagIConsole* m_savedDebug = nullptr;
    tagIConsole* m_savedOutput = nullptr;
    // One handle for each Probe call, also when the same file is opened repeatedly.
    std::vector<void*> m_handles;
};

// One module with an initialiser and a finaliser, one with neither, and two script files. A
// function's name and the symbol it stands for are separate, as with add and add2. Its id is what
// the tests look up, and the ids run on across packages: this one uses 0 to 4 and 6, Skipped uses
// 5.
Package Main()
{
    Package package;
    package.tag = "ours";
    package.name = "main";
    package.options = {{"on", "VHJ1ZQ==", 0}, {"rate", "MC4x", 1}, {"word", "aGk=", 2}};
    package.files = {
        {"mod.so", "ext_init", "ext_final",
         {{"add", "add2", 0, {2, 2}}, {"ext_init", "ext_init", 1}, {"ext_final", "ext_final", 6}}},
        {"bare.so", "", "", {{"bare_add", "add2", 2, {2, 2}}}},
        {"script.qwl", "", "", {{"in_script", "add2", 3, {2, 2}}}},
        {"script.qwlx", "", "", {{"in_scriptx", "add2", 4, {2, 2}}}},
    };
    return package;
}

// The file is a copy of the module that Main binds and the function has the same symbol and
// argument kinds, so it is the tag that keeps this package from being bound.
Package Skipped()
{
    Package package;
    package.tag = "OrvaGames";
    package.name = "skipped";
    package.files = {{"mod2.so", "", "", {{"skipped_add", "add2", 5, {2, 2}}}}};
    return package;
}

TEST_F(ExtensionBinding, ModuleFilesOfUntaggedPackagesAreBoundAndEntered)
{
    Prepare({Main(), Skipped()});
    EXPECT_GE(Extension_BoundIndex(0), 0);
    EXPECT_GE(Extension_BoundIndex(2), 0);  // no entry point, still bound
    // Ids 3 and 4 belong to the script files and 5 to the skipped package; -1 stands for not
    // bound.
    for (int32_t id : {3, 4, 5}) EXPECT_EQ(Extension_BoundIndex(id), -1) << id;
    // The entry (double-result form) got the whole table.
    EXPECT_EQ(Probe<uint64_t (*)()>("mod.so", "probe_table_size")(), 800u);
    // Zero shows that the runner never called this module's entry: the probe itself has just
    // loaded it, and no table has reached it.
    EXPECT_EQ(Probe<uint64_t (*)()>("mod2.so", "probe_table_size")(), 0u);

    qwl::Value a(2.0), b(3.0);
    // The call takes its arguments as one array of values. Reals hold no reference, so these plain
    // copies need no release.
    RValue args[2] = {*a.get(), *b.get()};
    qwl::Value result;
    // The third argument is the function id, here bare_add, and the fourth the number of
    // arguments. The return value 1 says that a function was called, and 2 + 3 gives 5.
    EXPECT_EQ(Extension_Call(nullptr, nullptr, 2, 2, args, result.get()), 1);
    EXPECT_EQ(result->real, 5.0);
    qwl::Value untouched;
    // An id that is not bound returns 0 and leaves the result as it was, still undefined.
    EXPECT_EQ(Extension_Call(nullptr, nullptr, 5, 2, args, untouched.get()), 0);
    EXPECT_EQ(RValue_Kind(untouched.get()), VALUE_UNDEFINED);
}

// The function with the huge id is turned away on its own with a message, while its neighbours in
// the same file are still bound. 0x7ffffff0 is the 2147483632 in the message.
TEST_F(ExtensionBinding, AHugeFunctionIdIsNotBound)
{
    Package package = Main();
    package.files[0].functions.push_back({"huge", "add2", 0x7ffffff0, {2, 2}});
    Prepare({package});
    EXPECT_GE(Extension_BoundIndex(0), 0);
    EXPECT_EQ(Extension_BoundIndex(0x7ffffff0), -1);
    EXPECT_NE(m_debug.text.find("Extension function huge has the id 2147483632"), std::string::npos);
}

TEST_F(ExtensionBinding, InitialisationAndFinalisationRunTheirFunctions)
{
    Prepare({Main(), Skipped()});
    bool ok = false;
    EXPECT_EQ(Run(true, &ok), "");
    EXPECT_TRUE(ok);
    // The module counts its own calls; 1 means that the initialiser ran once, although two
    // packages were prepared.
    EXPECT_EQ(Probe<int (*)()>("mod.so", "probe_inits")(), 1);
    EXPECT_EQ(Run(false, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Probe<int (*)()>("mod.so", "probe_finals")(), 1);

    // The file exists and loads, but it has no function of the given name, so the failure comes
    // from looking up the initialiser and not from opening the module.
    Package missing;
    missing.name = "missing";
    missing.files = {{"mod.so", "nowhere", "", {}}};
    // Drops the bindings of the first half, so the second Prepare starts anew.
    DLL_Reset();
    Prepare({missing});
    // The failure throws past the call; its scratch instance is no root after it.
    GCObjectContainer* const saved = g_pPermanentRoots;
    // An empty container replaces the global one, so the count afterwards is exact: anything added
    // as a root during the failed call and not removed would show up as more than 0.
    g_pPermanentRoots = new GCObjectContainer();
    EXPECT_EQ(Run(true, &ok), "Could not locate initialization function nowhere");
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_pPermanentRoots->Count(), 0);
    g_pPermanentRoots = saved;
}

TEST_F(ExtensionBinding, TheInterfaceTableAsAModuleSeesIt)
{
    Prepare({Main()});
    // A slot may hold null, so not each index leads to a routine.
    EXPECT_EQ(Slot<void*>(31), nullptr);

    auto base64 = Slot<bool (*)(const void*, int64_t, char*, int64_t)>(65);
    char text[16] = {};
    EXPECT_TRUE(base64("abc", 3, text, 8));
    EXPECT_STREQ(text, "YWJj");
    // Emptied before the refused call, to show that the refusal writes no partial text.
    text[0] = '\0';
    // The size asked for is larger than the result needs: YWJj and its terminator take 5
    // characters, yet 8 is accepted and 7 is refused.
    EXPECT_FALSE(base64("abc", 3, text, 7));
    EXPECT_STREQ(text, "");

    auto writeIn = Slot<int32_t (*)(int32_t, int32_t, const uint8_t*, int32_t, bool, bool)>(52);
    auto readOut = Slot<bool (*)(int32_t, void**, uint64_t*)>(51);
    auto release = Slot<void (*)(void*)>(6);
    // No buffer has this index, so nothing is written and the result is -1 instead of a byte
    // count.
    EXPECT_EQ(writeIn(9999, 0, reinterpret_cast<const uint8_t*>("ab"), 2, true, false), -1);
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    // Block and size start with values that cannot be right, so the null and the 0 below must have
    // been stored by the call.
    void* block = &text;
    uint64_t size = 99;
    // An empty buffer is a success with no block. The size counts the bytes written and not the 16
    // the buffer was made with.
    EXPECT_TRUE(readOut(buffer, &block, &size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(writeIn(buffer, 0, reinterpret_cast<const uint8_t*>("abcd"), 4, true, false), 4);
    EXPECT_TRUE(readOut(buffer, &block, &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    // The block belongs to the module that asked for it, which gives it back through slot 6 and
    // not through its own free.
    release(block);
    EXPECT_FALSE(readOut(9999, &block, &size));
    Buffer_Delete(buffer);

    qwl::Value object;
    RValue_SetNewStruct(object.get());
    Struct_InitObject(object.get());
    for (const char* name : {"a", "b", "c", "d", "e"}) OVObjectBase_SetMemberReal(object->obj, name, 1.0, 0);
    auto names = Slot<int32_t (*)(RValue*, const char**, int32_t*)>(92);
    // On entry the count is the room in the array, on return the number of names written, while
    // the result is the total. With 5 members and room for 2, the third pointer must stay null,
    // which shows that nothing is written past the given room.
    const char* written[3] = {};
    int32_t count = 2;
    EXPECT_EQ(names(object.get(), written, &count), 5);
    EXPECT_EQ(count, 2);
    EXPECT_NE(written[1], nullptr);
    EXPECT_EQ(written[2], nullptr);

    EXPECT_EQ(Slot<double (*)(const char*, const char*)>(96)("main", "on"), 1.0);
    // An option that does not exist reads as 0.0 and raises no error.
    EXPECT_EQ(Slot<double (*)(const char*, const char*)>(96)("main", "absent"), 0.0);
}

// Options and the version reach a module as an argument's text reads: the
// runner's own forms of numbers and booleans, not a printf form.
TEST_F(ExtensionBinding, OptionAndVersionTextsReadAsArgumentTexts)
{
    Prepare({Main()});
    auto optionText = Slot<const char* (*)(const char*, const char*)>(95);
    struct Case {
        const char* option;
        const char* text;
    };
    // The number comes out with two decimals, the boolean as 1, and an option that is not there as
    // the word undefined instead of a null pointer.
    for (const Case& c : {Case{"rate", "0.10"}, Case{"on", "1"}, Case{"word", "hi"}, Case{"absent", "undefined"}})
        EXPECT_STREQ(optionText("main", c.option), c.text) << c.option;
    // Main sets no version, so this is the one the package description starts with.
    EXPECT_STREQ(Slot<const char* (*)(const char*)>(99)("main"), "1.0.0");
    EXPECT_STREQ(Slot<const char* (*)(const char*)>(99)("absent"), "undefined");
}

// Slot 93 names the built-in running when the argument is not a struct.
TEST_F(ExtensionBinding, StructArgumentSlotNamesTheRunningBuiltin)
{
    Prepare({Main()});
    auto structArgument = Slot<RValue* (*)(RValue*, int32_t)>(93);
    qwl::Value args[2];
    RValue_SetNewStruct(args[0].get());
    Struct_InitObject(args[0].get());
    RValue_InitReal(args[1].get(), 4.0);
    // The slot returns the address of the argument itself, not of a copy.
    EXPECT_EQ(structArgument(args[0].get(), 0), args[0].get());
    const BuiltinFunction externalCall{"external_call", nullptr, -1};
    // Makes external_call the running built-in while this scope object lives. The message below
    // takes its first word from there.
    const CurrentBuiltinScope running(&externalCall);
    g_ErrorsThrow = true;
    std::string message;
    try {
        // The index counts from 0 but the message counts from 1, so index 1 is reported as
        // argument 2.
        structArgument(args[0].get(), 1);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    EXPECT_EQ(message, "external_call argument 2 incorrect type (number) expecting a struct (object)");
}

// What a stand-in HTTP service was last asked by the request slots.
struct HttpCall {
    std::string url, method, headers, body;
    int32_t bodyLength = 0;
    void* user = nullptr;
    // Starts as true, so the later check for false proves that the service was handed false.
    bool noCookies = true;
};
// Outside the test because the hook below captures nothing and needs a place to record what it was
// asked.
HttpCall s_httpCall;

TEST_F(ExtensionBinding, RequestValueAndHeaderSlots)
{
    Prepare({Main()});
    using Completion = ExtensionHttpCompletion;
    using Cleanup = ExtensionHttpCleanup;
    auto get = Slot<int32_t (*)(const char*, Completion, Cleanup, void*)>(33);
    auto request =
        Slot<int32_t (*)(const char*, const char*, const char*, const uint8_t*, Completion, Cleanup, void*, int32_t)>(35);

    // Without the HTTP service the slots say so and make nothing.
    const ExtensionHttpHooks saved = g_ExtensionHttpHooks;
    g_ExtensionHttpHooks = {};
    m_debug.text.clear();
    EXPECT_EQ(get("http://127.0.0.1/x", nullptr, nullptr, nullptr), -1);
    EXPECT_NE(m_debug.text.find("http://127.0.0.1/x"), std::string::npos);
    // The module's argument order reaches the service's, cookies kept.
    g_ExtensionHttpHooks.request = [](const char* url, const char* method, const char* headers, const uint8_t* body,
                                      int32_t length, Completion, Cleanup, void* user, bool noCookies) {
        // The length decides how much of the body is read; it is not taken as zero-terminated
        // text.
        s_httpCall = {url, method, headers, std::string(reinterpret_cast<const char*>(body), length), length, user,
                      noCookies};
        // An arbitrary id that must come back through the slot unchanged.
        return 7;
    };
    // Only its address matters: it has to reach the service as the user pointer, untouched.
    int marker = 0;
    EXPECT_EQ(request("http://127.0.0.1/y", "PUT", "A: b\r\n", reinterpret_cast<const uint8_t*>("body"), nullptr,
                      nullptr, &marker, 4),
              7);
    EXPECT_EQ(s_httpCall.method, "PUT");
    EXPECT_EQ(s_httpCall.headers, "A: b\r\n");
    EXPECT_EQ(s_httpCall.body, "body");
    EXPECT_EQ(s_httpCall.user, &marker);
    EXPECT_FALSE(s_httpCall.noCookies);
    // The hooks are global, so later tests would otherwise keep calling the lambda.
    g_ExtensionHttpHooks = saved;

    // Slot 55 is the request id counter itself.
    auto* counter = Slot<int32_t*>(55);
    // Addresses are compared, not values, so a module that advances the counter also moves the
    // runner's next id.
    EXPECT_EQ(counter, AsyncRequest_NextIdCounter());

    // Slot 73 adds a copy of the value under a text key; a key already there keeps its value.
    auto addValue = Slot<void (*)(int32_t, const char*, const RValue*)>(73);
    const int32_t map = DsMap_CreateFromPairs(1, "kept", 1.0, nullptr);
    qwl::Value two(2.0);
    addValue(map, "kept", two.get());
    addValue(map, "new", two.get());
    addValue(map, nullptr, two.get());
    addValue(99999, "new", two.get());
    RValue key;
    RValue_InitString(&key, "kept");
    // Find takes the key as a value, so a string is made for each lookup and released by the test
    // afterwards.
    EXPECT_EQ(DsMap_Slot(map)->Find(&key)->value.real, 1.0);
    RValue_Release(&key);
    RValue_InitString(&key, "new");
    EXPECT_EQ(DsMap_Slot(map)->Find(&key)->value.real, 2.0);
    RValue_Release(&key);
    DsMap_DestroyIndex(map);

    // Slot 97: bit 16 of the header's window flags.
    auto headerFlag = Slot<bool (*)()>(97);
    // The slot was fetched before the flag changes, so both answers show that it reads the header
    // at each call.
    g_GameHeader.extensionFlag = true;
    EXPECT_TRUE(headerFlag());
    g_GameHeader.extensionFlag = false;
    EXPECT_FALSE(headerFlag());

    // Slots 23 and 24: an array item written and read back through the indexed access.
    auto setIndexed = Slot<void (*)(RValue*, const RValue*, OVObjectBase*, int32_t)>(23);
    auto getIndexed = Slot<bool (*)(RValue*, RValue*, OVObjectBase*, int32_t, bool, bool)>(24);
    qwl::Value array;
    qwl::Value three(3.0);
    // The target starts undefined; writing item 2 turns it into an array.
    setIndexed(array.get(), three.get(), nullptr, 2);
    qwl::Value read;
    EXPECT_TRUE(getIndexed(read.get(), array.get(), nullptr, 2, false, false));
    EXPECT_EQ(read->real, 3.0);
}

// Slots 72 to 74 are the ones a module may call from its own threads, also
// once the game runs and errors are thrown: slot 73 adds nothing for a
// missing map or a null key, and raises nothing.
TEST_F(ExtensionBinding, MapAddValueFromAModulesThreadRaisesNothing)
{
    Prepare({Main()});
    auto addValue = Slot<void (*)(int32_t, const char*, const RValue*)>(73);
    const int32_t map = DsMap_CreateFromPairs(1, "kept", 1.0, nullptr);
    m_debug.text.clear();
    // Puts error handling in the state of a running game, where a raised error would be thrown out
    // of the slot.
    g_ErrorsThrow = true;
    bool raised = false;
    // An exception that leaves a thread's function ends the whole process, so it is caught inside
    // and only noted in the flag.
    std::thread module([&] {
        qwl::Value two(2.0);
        try {
            addValue(99999, "new", two.get());
            addValue(-1, "new", two.get());
            addValue(map, nullptr, two.get());
            addValue(map, "new", two.get());
        } catch (...) {
            raised = true;
        }
    });
    // Joined before the flag, the console text and the map are read, so the two threads never
    // touch them at the same time.
    module.join();
    g_ErrorsThrow = false;
    EXPECT_FALSE(raised);
    EXPECT_EQ(m_debug.text, "");
    // The entry made with the map and the one named new; the call with the null key added none.
    EXPECT_EQ(DsMap_Slot(map)->Size(), 2);
    DsMap_DestroyIndex(map);
}

// Slot 75 makes the struct every other new struct is: the shared prototype,
// class "Object", and the class name instanceof gives a struct literal.
TEST_F(ExtensionBinding, StructCreateMakesAPlainStruct)
{
    Prepare({Main()});
    qwl::Value made;
    Slot<void (*)(RValue*)>(75)(made.get());
    ASSERT_EQ(RValue_Kind(made.get()), VALUE_OBJECT);
    // Compared by address: it must be the one shared prototype, not an equal one.
    EXPECT_EQ(made->obj->m_pPrototype, Struct_GetPrototype());
    EXPECT_STREQ(made->obj->m_pClassName, "Object");
    qwl::Value plain;
    RValue_SetNewStruct(plain.get());
    Struct_InitObject(plain.get());
    const auto className = [](qwl::Value& value) {
        qwl::Value name;
        F_Instanceof(*name.get(), nullptr, nullptr, 1, value.get());
        // Anything but a string gives a question mark, so the comparison fails instead of reading
        // text that is not there.
        return RValue_Kind(name.get()) == VALUE_STRING ? std::string(name->str->m_pText) : std::string("?");
    };
    EXPECT_EQ(className(made), className(plain));
    // The name instanceof gives is not the class name stored in the object, which is Object for
    // the same struct.
    EXPECT_EQ(className(made), "struct");
}

TEST_F(ExtensionBinding, SpriteLoadSlotsFillAReservedSprite)
{
    Prepare({Main()});
    auto reserve = Slot<SpriteLoadRecord* (*)(int32_t*, int32_t, int32_t, int32_t, uint32_t)>(38);
    auto completion = Slot<int32_t (*)(HTTP_REQ_CONTEXT*, void*, int32_t*)>(36);
    auto cleanup = Slot<void (*)(HTTP_REQ_CONTEXT*)>(37);

    int32_t sprite = -1;
    SpriteLoadRecord* record = reserve(&sprite, 3, 4, 2, 0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(Sprite_Get(sprite), nullptr);
    EXPECT_EQ(std::string(Sprite_GetName(sprite)), "__newsprite" + std::to_string(sprite));
    // Reserving gives the sprite its index and name at once but no frames. The frame count and the
    // origin wait in the record until the image arrives.
    EXPECT_EQ(Sprite_Get(sprite)->frameCount, 0);
    EXPECT_EQ(record->frames, 2);
    EXPECT_EQ(record->xOrigin, 3);

    // An 8 x 4 strip of two frames arrives.
    std::vector<uint32_t> pixels(32, 0xFF0000FFu);
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 8, 4, pixels.data());
    ASSERT_FALSE(png.empty());
    // The record goes along as the user data of the request, which links the arriving bytes to the
    // reserved sprite.
    auto* arrived = new HTTP_REQ_CONTEXT("http://127.0.0.1/strip.png", static_cast<int32_t>(png.size()), nullptr,
                                          nullptr, record);
    // Fills the request by hand the way a finished transfer would, both the bytes and their count.
    std::memcpy(arrived->buffer, png.data(), png.size());
    arrived->dataLength = static_cast<int32_t>(png.size());
    int32_t map = -1;
    EXPECT_EQ(completion(arrived, record, &map), 60);
    EXPECT_EQ(Sprite_Get(sprite)->frameCount, 2);
    // The strip is divided by the frame count: 8 pixels over 2 frames gives a width of 4.
    EXPECT_EQ(Sprite_Get(sprite)->width, 4);
    EXPECT_EQ(Sprite_Get(sprite)->xOrigin, 3);
    RValue key;
    RValue_InitString(&key, "status");
    EXPECT_EQ(DsMap_Slot(map)->Find(&key)->value.real, 0.0);
    RValue_Release(&key);
    // The completion makes a new map for the event, and the caller has to destroy it.
    DsMap_DestroyIndex(map);
    cleanup(arrived);
    // The cleanup clears the request's pointer to the record, so the request can be deleted
    // without leading back to it.
    EXPECT_EQ(arrived->userData, nullptr);
    delete arrived;

    // Nothing arrived: status -1 and the sprite stays empty.
    int32_t second = -1;
    SpriteLoadRecord* empty = reserve(&second, 0, 0, 1, 0);
    // No data is put into this request, so its length stays 0 and the completion reports failure.
    HTTP_REQ_CONTEXT nothing("http://127.0.0.1/none.png", 0, nullptr, nullptr, empty);
    EXPECT_EQ(completion(&nothing, empty, &map), 60);
    RValue_InitString(&key, "status");
    EXPECT_EQ(DsMap_Slot(map)->Find(&key)->value.real, -1.0);
    RValue_Release(&key);
    DsMap_DestroyIndex(map);
    EXPECT_EQ(Sprite_Get(second)->frameCount, 0);
    cleanup(&nothing);
    // Both reserved sprites, the filled and the empty one, are still in the global table.
    Sprite_FreeAll();
}

TEST_F(ExtensionBinding, DebugPrintCutsTextsLongerThanItsBuffer)
{
    Prepare({Main()});
    const std::string longText(3000, 'x');
    m_debug.text.clear();
    Slot<void (*)(const char*, ...)>(0)("%s%%", longText.c_str());
    // At most 1023 characters come out of the 3000, and the percent sign that should follow them
    // is cut off as well.
    EXPECT_EQ(m_debug.text, std::string(1023, 'x'));
    m_debug.text.clear();
    Slot<void (*)(const char*, ...)>(0)("%d%%", 50);
    EXPECT_EQ(m_debug.text, "50%");
}

}  // namespace extension_binding_test
