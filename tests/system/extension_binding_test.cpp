// The declared packages bound to the test modules: which files and packages
// are bound, the entry call with the interface table, initialisation and
// finalisation, and the interface's slots as a module sees them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/save_area.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_records.h"
#include "runner/system/extension_runtime.h"
#include "runner/script/compiled_value.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/system/extension_chunk.h"

namespace extension_binding_test {

namespace fs = std::filesystem;
using extension_chunk::Function;
using extension_chunk::Package;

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
        g_GameFile = m_gameFile.data();
        Runner_ForgetGameFolder();
        for (const char* name : {"mod.so", "mod2.so"})
            fs::copy_file(std::string(EXTENSION_TEST_MODULES) + "extension_test_module.so", m_folder.File(name));
        fs::copy_file(std::string(EXTENSION_TEST_MODULES) + "extension_test_module_bare.so", m_folder.File("bare.so"));
    }
    void TearDown() override
    {
        DLL_Reset();
        for (void* handle : m_handles) dlclose(handle);
        g_GameFile = m_savedGameFile;
        Runner_ForgetGameFolder();
        g_DebugConsole = m_savedDebug;
        g_OutputConsole = m_savedOutput;
    }

    template <typename T>
    T Probe(const char* file, const char* name)
    {
        void* handle = dlopen(m_folder.File(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << file;
        m_handles.push_back(handle);
        T routine = nullptr;
        void* address = handle != nullptr ? dlsym(handle, name) : nullptr;
        std::memcpy(&routine, &address, sizeof(routine));
        return routine;
    }
    template <typename T>
    T Slot(int slot)
    {
        void* address = Probe<void* (*)(int)>("mod.so", "probe_slot")(slot);
        T routine = nullptr;
        std::memcpy(&routine, &address, sizeof(routine));
        return routine;
    }

    // Reads the packages and binds them.
    void Prepare(const std::vector<std::optional<Package>>& packages)
    {
        m_chunk = extension_chunk::Build(packages);
        Extension_LoadChunk(m_chunk.View());
        Extension_Prepare();
    }

    // The message an initialisation or finalisation raised, empty for none.
    std::string Run(bool initialise, bool* ok)
    {
        g_ErrorsThrow = true;
        std::string message;
        try {
            *ok = initialise ? Extension_Initialise() : Extension_Finalise();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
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
    std::vector<void*> m_handles;
};

Package Main()
{
    Package package;
    package.tag = "ours";
    package.name = "main";
    package.options = {{"on", "VHJ1ZQ==", 0}};
    package.files = {
        {"mod.so", "ext_init", "ext_final",
         {{"add", "add2", 0, {2, 2}}, {"ext_init", "ext_init", 1}, {"ext_final", "ext_final", 6}}},
        {"bare.so", "", "", {{"bare_add", "add2", 2, {2, 2}}}},
        {"script.qwl", "", "", {{"in_script", "add2", 3, {2, 2}}}},
        {"script.qwlx", "", "", {{"in_scriptx", "add2", 4, {2, 2}}}},
    };
    return package;
}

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
    for (int32_t id : {3, 4, 5}) EXPECT_EQ(Extension_BoundIndex(id), -1) << id;
    // The entry (double-result form) got the whole table.
    EXPECT_EQ(Probe<uint64_t (*)()>("mod.so", "probe_table_size")(), 800u);
    EXPECT_EQ(Probe<uint64_t (*)()>("mod2.so", "probe_table_size")(), 0u);

    qwl::Value a(2.0), b(3.0);
    RValue args[2] = {*a.get(), *b.get()};
    qwl::Value result;
    EXPECT_EQ(Extension_Call(nullptr, nullptr, 2, 2, args, result.get()), 1);
    EXPECT_EQ(result->real, 5.0);
    qwl::Value untouched;
    EXPECT_EQ(Extension_Call(nullptr, nullptr, 5, 2, args, untouched.get()), 0);
    EXPECT_EQ(RValue_Kind(untouched.get()), VALUE_UNDEFINED);
}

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
    EXPECT_EQ(Probe<int (*)()>("mod.so", "probe_inits")(), 1);
    EXPECT_EQ(Run(false, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Probe<int (*)()>("mod.so", "probe_finals")(), 1);

    Package missing;
    missing.name = "missing";
    missing.files = {{"mod.so", "nowhere", "", {}}};
    DLL_Reset();
    Prepare({missing});
    EXPECT_EQ(Run(true, &ok), "Could not locate initialization function nowhere");
    EXPECT_FALSE(ok);
}

TEST_F(ExtensionBinding, TheInterfaceTableAsAModuleSeesIt)
{
    Prepare({Main()});
    EXPECT_EQ(Slot<void*>(31), nullptr);

    auto base64 = Slot<bool (*)(const void*, int64_t, char*, int64_t)>(65);
    char text[16] = {};
    EXPECT_TRUE(base64("abc", 3, text, 8));
    EXPECT_STREQ(text, "YWJj");
    text[0] = '\0';
    EXPECT_FALSE(base64("abc", 3, text, 7));
    EXPECT_STREQ(text, "");

    auto writeIn = Slot<int32_t (*)(int32_t, int32_t, const uint8_t*, int32_t, bool, bool)>(52);
    auto readOut = Slot<bool (*)(int32_t, void**, uint64_t*)>(51);
    auto release = Slot<void (*)(void*)>(6);
    EXPECT_EQ(writeIn(9999, 0, reinterpret_cast<const uint8_t*>("ab"), 2, true, false), -1);
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    void* block = &text;
    uint64_t size = 99;
    EXPECT_TRUE(readOut(buffer, &block, &size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(writeIn(buffer, 0, reinterpret_cast<const uint8_t*>("abcd"), 4, true, false), 4);
    EXPECT_TRUE(readOut(buffer, &block, &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    release(block);
    EXPECT_FALSE(readOut(9999, &block, &size));
    Buffer_Delete(buffer);

    qwl::Value object;
    RValue_SetNewStruct(object.get());
    Struct_InitObject(object.get());
    for (const char* name : {"a", "b", "c", "d", "e"}) OVObjectBase_SetMemberReal(object->obj, name, 1.0, 0);
    auto names = Slot<int32_t (*)(RValue*, const char**, int32_t*)>(92);
    const char* written[3] = {};
    int32_t count = 2;
    EXPECT_EQ(names(object.get(), written, &count), 5);
    EXPECT_EQ(count, 2);
    EXPECT_NE(written[1], nullptr);
    EXPECT_EQ(written[2], nullptr);

    EXPECT_EQ(Slot<double (*)(const char*, const char*)>(96)("main", "on"), 1.0);
    EXPECT_EQ(Slot<double (*)(const char*, const char*)>(96)("main", "absent"), 0.0);
}

TEST_F(ExtensionBinding, DebugPrintCutsTextsLongerThanItsBuffer)
{
    Prepare({Main()});
    const std::string longText(3000, 'x');
    m_debug.text.clear();
    Slot<void (*)(const char*, ...)>(0)("%s%%", longText.c_str());
    EXPECT_EQ(m_debug.text, std::string(1023, 'x'));
    m_debug.text.clear();
    Slot<void (*)(const char*, ...)>(0)("%d%%", 50);
    EXPECT_EQ(m_debug.text, "50%");
}

}  // namespace extension_binding_test
