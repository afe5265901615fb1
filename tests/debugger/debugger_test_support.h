// What the debugger tests share: requests in the link's byte form, a reader
// over replies, and a fixture with the global object and names as a loaded
// game has them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/variable_names.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_server.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace debugger_test {

// Request bytes: the header, then the payload as given.
class Request {
public:
    explicit Request(uint32_t command) { U32(kDebuggerMagic).U32(kDebuggerHeaderWord).U32(0).U32(command); }
    Request& U32(uint32_t v) { return Writer().U32(v), *this; }
    Request& S32(int32_t v) { return Writer().S32(v), *this; }
    Request& U64(uint64_t v) { return Writer().U64(v), *this; }
    Request& F64(double v) { return Writer().F64(v), *this; }
    Request& String(const char* text) { return Writer().String(text), *this; }
    Request& Raw(const std::vector<uint8_t>& bytes) { return Writer().Raw(bytes.data(), bytes.size()), *this; }
    std::vector<uint8_t> Bytes()
    {
        Writer().Patch(8, static_cast<uint32_t>(m_bytes.size()));
        return m_bytes;
    }

private:
    DebugWriter Writer() { return DebugWriter(&m_bytes); }
    std::vector<uint8_t> m_bytes;
};

// Dispatches the request in memory; the reply's bytes.
inline std::vector<uint8_t> Send(Request request)
{
    std::vector<uint8_t> packet = request.Bytes();
    std::vector<uint8_t> reply;
    ProcessDebugPacket(nullptr, &reply, packet.data(), static_cast<int32_t>(packet.size()));
    return reply;
}

// A reader over a reply that has checked its header.
class Reply : public DebugReader {
public:
    Reply(const std::vector<uint8_t>& bytes, uint32_t command) : DebugReader(bytes.data(), bytes.data() + bytes.size())
    {
        EXPECT_EQ(U32(), kDebuggerMagic);
        EXPECT_EQ(U32(), bytes.size());
        EXPECT_EQ(U32(), command);
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    uint16_t U16()
    {
        uint8_t b[2] = {0, 0};
        for (uint8_t& byte : b) byte = static_cast<uint8_t>(Byte());
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t Byte()
    {
        if (Left() == 0) return 0;
        const uint32_t v = *At();
        MoveTo(At() + 1);
        return v;
    }
    std::string Text()
    {
        std::vector<char> storage;
        return String(&storage);
    }
};

class DebuggerTest : public test_support::RunnerTest {
protected:
    DebuggerTest()
    {
        gc_test::MakeGlobalObject();
        g_VariableNamesFromInstanceTable = true;
    }
    ~DebuggerTest() override
    {
        DS_FreeAll();
        g_ErrorPending = false;
    }
};

}  // namespace debugger_test
