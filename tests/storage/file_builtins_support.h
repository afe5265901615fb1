// What the file built-in tests share: the storage fixture with the
// built-ins registered, calls by name, and files written and read whole.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/script/builtin_table.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_child.h"

namespace test_support {

class FileBuiltinTest : public StorageTest, protected BuiltinCalls {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        int32_t id = -1;
        if (!Builtin_Find("file_text_open_read", &id)) BuiltinRegistry_RegisterGroups();
        m_savedDebug = g_DebugConsole;
        g_DebugConsole = &m_debug;
    }
    void TearDown() override
    {
        g_DebugConsole = m_savedDebug;
        StorageTest::TearDown();
    }

    std::string Str(const char* name, std::vector<BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_GetStringOrEmpty(value.get());
    }
    static qwl::Value S(const std::string& text) { return qwl::Value(text.c_str()); }

    // A file of the save area or the game folder, its folders made.
    void PutSave(const std::string& name, const std::string& text) const { Put(Root() + name, text); }
    void PutGame(const std::string& name, const std::string& text) const { Put(Base() + "/game/" + name, text); }
    std::string SaveText(const std::string& name) const { return ReadFile(Root() + name); }
    bool InSave(const std::string& name) const { return std::filesystem::exists(Root() + name); }

    CapturingConsole m_debug;

private:
    static void Put(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    tagIConsole* m_savedDebug = nullptr;
};

}  // namespace test_support
