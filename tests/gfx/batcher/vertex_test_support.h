// Vertex formats and buffers driven through their built-ins as game code
// drives them, with errors thrown and caught, and console lines kept.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/script/builtin_table.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

class VertexCalls : public test_support::BuiltinCalls {
protected:
    static void RegisterBuiltins()
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
    }

    // A format of the named adds (without their "vertex_format_add_" prefix).
    qwl::Value Format(std::initializer_list<const char*> adds)
    {
        Call("vertex_format_begin", {});
        for (const char* add : adds) Call((std::string("vertex_format_add_") + add).c_str(), {});
        return Call("vertex_format_end", {});
    }
    static uint32_t IdOf(const qwl::Value& reference) { return static_cast<uint32_t>(reference.get()->v32); }

    qwl::Value Buffer(double size = -1)
    {
        return size < 0 ? Call("vertex_create_buffer", {}) : Call("vertex_create_buffer_ext", {size});
    }
    static VertexBufferRecord* Record(qwl::Value& reference) { return VertexBuffer_Get(reference->v32); }

    // One vertex of a position-colour format: x, y, then an opaque colour.
    void PositionColour(qwl::Value& buffer, float x, float y, double colour)
    {
        Call("vertex_position", {buffer, x, y});
        Call("vertex_colour", {buffer, colour, 1.0});
    }
};

// No device: the registry, the writers and the table alone.
class VertexBuiltinsTest : public test_support::RunnerTest, public VertexCalls {
protected:
    void SetUp() override
    {
        g_OutputConsole = &console;
        RegisterBuiltins();
    }
    void TearDown() override { Builtin_FreeTable(); }

    test_support::CapturingConsole console;
};
