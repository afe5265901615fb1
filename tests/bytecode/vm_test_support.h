// Units of bytecode for the tests: written in the assembler's text, run
// through VM_ExecCode with their own string table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_code_units.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/value.h"
#include "runner/script/code.h"
#include "tools/vmasm/vm_assembler.h"

namespace vm_test_support {

inline std::vector<std::string>* g_strings = nullptr;

inline bool StringAt(uint32_t index, const char** text)
{
    if (g_strings == nullptr || index >= g_strings->size()) return false;
    *text = (*g_strings)[index].c_str();
    return true;
}

struct TestUnit {
    AssembledUnit assembled;
    std::unique_ptr<VMBuffer> buffer;
    std::unique_ptr<CCode> code;

    explicit TestUnit(const std::string& text, int32_t declaredArguments = 0, const char* name = "gml_Script_test")
    {
        std::string error;
        EXPECT_TRUE(VM_Assemble(text, &assembled, &error)) << error;
        buffer = std::make_unique<VMBuffer>(reinterpret_cast<uint8_t*>(assembled.words.data()),
                                            static_cast<int32_t>(assembled.words.size() * 4), 0, declaredArguments);
        code = std::make_unique<CCode>(0);
        // A loaded bytecode game gives every new unit its entry's buffer: the test's own replaces it.
        if (code->m_ownsBytecode) VM_FreeBytecode(code.get());
        code->m_pName = name;
        code->m_pBytecode = buffer.get();
        g_strings = &assembled.strings;
        g_VM.stringAt = StringAt;
    }
    ~TestUnit()
    {
        if (g_strings == &assembled.strings) g_strings = nullptr;
    }

    void Run(RValue* result, int32_t argc = 0, RValue* args = nullptr)
    {
        VM_ExecCode(code.get(), nullptr, nullptr, result, nullptr, argc, args);
    }
};

// Runs the body as the loaded game does, where errors are script exceptions;
// the message of the one thrown, or "" when none was.
template <typename Body>
std::string ThrownMessage(Body body)
{
    g_ErrorsThrow = true;
    std::string message;
    try {
        body();
    } catch (OVQWLException& exception) {
        const RValue* member = OVQWLException_Member(&exception.value, "message");
        message = member != nullptr ? RValue_GetStringOrEmpty(member) : "<no message>";
    }
    g_ErrorsThrow = false;
    return message;
}

inline RValue Real(double d)
{
    RValue v;
    RValue_InitReal(&v, d);
    v.flags = 0;
    return v;
}

}  // namespace vm_test_support
