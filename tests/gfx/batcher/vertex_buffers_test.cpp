// Vertex buffers without a device: the checked and fast writers, the table,
// the copies between byte buffers and vertex buffers, and submit's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runner/buffers/buffer_hooks.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/gfx/batcher/vertex_test_support.h"

namespace vertex_buffers_test {

// Calls the vertex-buffer built-ins by name and compares what they leave in a buffer's record, its
// error text and the console with values worked out by hand. The usual path is to build a format,
// open a buffer with vertex_begin, write elements, close it with vertex_end, and then count, copy
// or submit the vertices. Refused calls are seen through ErrorOf and warnings through the console
// text, while the helpers below read raw bytes from the record. The checked-writer switch and the
// buffer hooks are shared state outside the buffers, so a test that changes one puts it back
// before it ends.
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Takes a byte offset, not a vertex index, and does not check it against the block. With a 12-byte
// vertex, the x of vertex 1 is at 12 and its y at 16. The copy through memcpy makes the read valid
// at whatever alignment the offset has.
float FloatAt(const VertexBufferRecord* record, uint32_t offset)
{
    float value;
    std::memcpy(&value, record->data + offset, 4);
    return value;
}

// Reads four bytes in the machine's own order, so on a little-endian machine the bytes 1, 2, 3, 4
// come back as 0x04030201.
uint32_t WordAt(const VertexBufferRecord* record, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, record->data + offset, 4);
    return value;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Adds only a source of raw float bytes, for the tests that copy between byte buffers and vertex
// buffers.
class VertexBufferTest : public VertexBuiltinsTest {
protected:
    // A byte buffer holding the floats, its used size their bytes.
    qwl::Value Floats(std::initializer_list<double> values)
    {
        // Created with 64 bytes, but the copies go by the used size: each value written as type 8
        // takes four bytes, so six values count as 24 bytes and not as 64.
        qwl::Value buffer = Call("buffer_create", {64, 1, 1});
        for (double value : values) Call("buffer_write", {buffer, 8, value});
        return buffer;
    }
};

TEST_F(VertexBufferTest, WritingOutOfOrderWarnsOnceAndStillCompletesTheVertex)
{
    qwl::Value format = Format({"position", "colour"});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    // The colour comes second in the format, so it is stored at byte 8, after the two position
    // floats, although it is written first. That is the write that warns; the position then fills
    // the gap at byte 0 without a second warning.
    Call("vertex_colour", {buffer, 0x0000FF, 1.0});
    Call("vertex_position", {buffer, 3, 4});
    Call("vertex_end", {buffer});
    EXPECT_EQ(Count(console.text, "out of order"), 1u) << console.text;
    EXPECT_TRUE(Has(console.text, "warning - vertex_colour - vertex buffer is being filled out of order")) << console.text;
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 1);
    const VertexBufferRecord* record = Record(buffer);
    EXPECT_EQ(FloatAt(record, 0), 3.0f);
    EXPECT_EQ(FloatAt(record, 4), 4.0f);
    EXPECT_EQ(WordAt(record, 8), 0xFF0000FFu);
    // The record remembers which format its bytes were written in; the copies between vertex
    // buffers depend on it later.
    EXPECT_EQ(record->contentFormat, IdOf(format));
}

TEST_F(VertexBufferTest, WriterMisuseIsReported)
{
    qwl::Value format = Format({"position", "colour"});
    qwl::Value buffer = Buffer();
    EXPECT_EQ(ErrorOf("vertex_position", {buffer, 1, 2}),
              "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    EXPECT_EQ(ErrorOf("vertex_position", {99, 1, 2}), "VERTEX BUILDER: Illegal vertex buffer specified.");
    Call("vertex_begin", {buffer, format});
    // A call with too few arguments must not use up the element: the complete call on the next
    // line still finds the position unwritten.
    EXPECT_EQ(ErrorOf("vertex_position", {buffer, 1}), "VERTEX BUILDER: Illegal argument count");
    EXPECT_EQ(ErrorOf("vertex_position", {buffer, 1, 2}), "");
    // The streamed ErrorOf is evaluated only when the expectation fails, and it then makes the
    // call a second time. The same holds for the similar lines below.
    EXPECT_TRUE(Has(ErrorOf("vertex_position", {buffer, 5, 6}), "VERTEX BUILDER: element already written, must write the whole vertex first")) << ErrorOf("vertex_position", {buffer, 5, 6});
    EXPECT_TRUE(Has(ErrorOf("vertex_normal", {buffer, 0, 0, 1}), "VERTEX BUILDER: Vertex format does not contain selected type.")) << ErrorOf("vertex_normal", {buffer, 0, 0, 1});
    // The generic writer looks for an element of three floats. This format has a two-float
    // position and a colour, so neither matches.
    EXPECT_TRUE(Has(ErrorOf("vertex_float3", {buffer, 0, 0, 1}), "VERTEX BUILDER: Vertex format does not contain selected type.")) << ErrorOf("vertex_float3", {buffer, 0, 0, 1});
    // The position is written but the colour is not, so the vertex is half done and the end is
    // refused.
    EXPECT_EQ(ErrorOf("vertex_end", {buffer}), "Must finish writing vertex before end.");
    EXPECT_EQ(FloatAt(Record(buffer), 0), 1.0f);  // the refused write left the first
    EXPECT_EQ(ErrorOf("vertex_begin", {buffer, 12345}), "Illegal vertex format specified");
}

TEST_F(VertexBufferTest, ColourAlphaIsClampedToAByte)
{
    // A format of one colour makes every call a whole four-byte vertex, so case i is found at byte
    // 4 * i.
    qwl::Value format = Format({"colour"});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    const struct {
        double alpha;
        uint32_t stored;
    } cases[] = {{2.0, 255}, {-1.0, 0}, {0.5, 127}, {1.0, 255}, {0.0, 0}, {std::nan(""), 0}};
    for (const auto& c : cases) Call("vertex_colour", {buffer, 0x123456, c.alpha});
    // The packed form keeps its own top byte, 0x80, with no scaling. It is the seventh vertex, at
    // byte 24.
    Call("vertex_argb", {buffer, 0x80ABCDEF});
    Call("vertex_end", {buffer});
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(WordAt(Record(buffer), static_cast<uint32_t>(4 * i)), cases[i].stored << 24 | 0x123456u) << i;
    EXPECT_EQ(WordAt(Record(buffer), static_cast<uint32_t>(4 * std::size(cases))), 0x80ABCDEFu);
}

TEST_F(VertexBufferTest, GenericWritersFindTheirElementByTypeAlone)
{
    // Two elements share type 1 and differ only in their second number. The layout is a float at
    // 0, four bytes at 4 and a float at 8.
    Call("vertex_format_begin", {});
    Call("vertex_format_add_custom", {1, 10});
    Call("vertex_format_add_custom", {6, 11});
    Call("vertex_format_add_custom", {1, 12});
    qwl::Value format = Call("vertex_format_end", {});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    Call("vertex_float1", {buffer, 1.5});
    // Each component keeps its low eight bits: 258 - 256 = 2, which gives the bytes 1, 2, 3, 4.
    Call("vertex_ubyte4", {buffer, 1, 258, 3, 4});
    // The first element of this type is already filled, so the same call now goes to the next one,
    // at byte 8.
    Call("vertex_float1", {buffer, 2.5});
    Call("vertex_end", {buffer});
    EXPECT_EQ(console.text, "");  // no order warning for the generic writers
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 1);
    EXPECT_EQ(FloatAt(Record(buffer), 0), 1.5f);
    EXPECT_EQ(WordAt(Record(buffer), 4), 0x04030201u);
    EXPECT_EQ(FloatAt(Record(buffer), 8), 2.5f);
}

TEST_F(VertexBufferTest, FastWritersLayValuesOutInCallOrder)
{
    qwl::Value format = Format({"position", "colour"});
    qwl::Value buffer = Buffer(16);
    // The switch applies to the writers as a whole and not to one buffer, so it has to be turned
    // on again before later calls expect checks.
    Vertex_SetCheckedWriters(false);
    Call("vertex_position", {Buffer(), 1, 2});  // not open: left alone
    Call("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < 100; ++i) {
        // The fast writers append at the write offset without looking up the element. Colour
        // therefore lies at 0 and position at 4 in each vertex, the reverse of the format, and no
        // warning is given.
        Call("vertex_colour", {buffer, 0xFF, 1.0});
        Call("vertex_position", {buffer, static_cast<double>(i), 2});
    }
    Call("vertex_end", {buffer});
    Vertex_SetCheckedWriters(true);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 100);
    // Vertex 99 starts at byte 1188, well past the small block the buffer began with, so this also
    // shows that writing went on correctly after growth.
    EXPECT_EQ(WordAt(Record(buffer), 12 * 99), 0xFF0000FFu);
    EXPECT_EQ(FloatAt(Record(buffer), 12 * 99 + 4), 99.0f);
    Call("vertex_begin", {buffer, format});
    EXPECT_TRUE(Has(ErrorOf("vertex_position", {buffer, 1}), "Illegal argument count")) << ErrorOf("vertex_position", {buffer, 1});  // checked again
}

// Before every write the block grows by half and a vertex when a whole
// vertex no longer fits after the write offset: sixteen vertices of 16
// bytes fill 256 bytes, and the last colour, at 252, asks for 268.
TEST_F(VertexBufferTest, FastWritersGrowByAVertexBeforeEachWrite)
{
    qwl::Value format = Format({"position_3d", "colour"});
    qwl::Value buffer = Buffer(16);
    Vertex_SetCheckedWriters(false);
    Call("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < 16; ++i) {
        Call("vertex_position_3d", {buffer, static_cast<double>(i), 0, 0});
        // The last colour is held back so the size can be read just before the write that grows
        // the block. Until then the tightest check is the last position, where 240 + 16 is exactly
        // 256 and still fits.
        if (i < 15) Call("vertex_colour", {buffer, 0xFF, 1.0});
    }
    EXPECT_EQ(Num("vertex_get_buffer_size", {buffer}), 256);
    Call("vertex_colour", {buffer, 0xFF, 1.0});
    Call("vertex_end", {buffer});
    Vertex_SetCheckedWriters(true);
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 16);
    // The four bytes of the colour would have fitted, but the test is for a whole vertex: 252 + 16
    // = 268 exceeds 256, so the block becomes 256 + 128 + 16 = 400 bytes.
    EXPECT_EQ(Num("vertex_get_buffer_size", {buffer}), 256 + 128 + 16);
}

TEST_F(VertexBufferTest, CheckedWritingGrowsTheBlock)
{
    qwl::Value format = Format({"position_3d"});
    // A request below the minimum is raised to it: 10 bytes become 256.
    qwl::Value buffer = Buffer(10);
    EXPECT_EQ(Num("vertex_get_buffer_size", {buffer}), 256);
    Call("vertex_begin", {buffer, format});
    for (int32_t i = 0; i < 2000; ++i) Call("vertex_position_3d", {buffer, static_cast<double>(i), static_cast<double>(-i), 0.5});
    Call("vertex_end", {buffer});
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 2000);
    // 2000 vertices of 12 bytes need 24000. Only this lower bound is checked, so the growth step
    // may change without breaking the test.
    EXPECT_GE(Num("vertex_get_buffer_size", {buffer}), 24000);
    EXPECT_EQ(FloatAt(Record(buffer), 12 * 1999), 1999.0f);
    EXPECT_EQ(FloatAt(Record(buffer), 12 * 1999 + 4), -1999.0f);
}

TEST_F(VertexBufferTest, TableSlotsAreReusedFromTheLowest)
{
    qwl::Value a = Buffer();
    qwl::Value b = Buffer();
    EXPECT_EQ(RValue_RefType(a.get()), static_cast<uint32_t>(REFTYPE_VERTEX_BUFFER));
    EXPECT_EQ(Num("vertex_get_buffer_size", {a}), 32768);
    Call("vertex_delete_buffer", {a});
    EXPECT_EQ(ErrorOf("vertex_delete_buffer", {a}), "vertex_delete_buffer: Invalid vertex buffer specified");
    EXPECT_EQ(ErrorOf("vertex_get_buffer_size", {a}), "Vertex Buffer index is out of range");
    EXPECT_EQ(ErrorOf("vertex_get_number", {a}), "vertex_get_number: specified vertex buffer doesn't exists");
    EXPECT_EQ(ErrorOf("vertex_create_buffer", {1}), "vertex_create_buffer: Illegal argument count");
    qwl::Value c = Buffer();
    // The new buffer takes the number that was freed, so an old handle to the deleted buffer now
    // names this one.
    EXPECT_EQ(c->v32, a->v32);
    for (int32_t i = 0; i < 40; ++i) Buffer();
    // The count is of table slots, not of live buffers: b, c and the 40 made here are 42, yet 64
    // is reported.
    EXPECT_EQ(VertexBuffer_Count(), 64);
}

TEST_F(VertexBufferTest, SubmitChecksComeBeforeAnyDrawing)
{
    qwl::Value format = Format({"position", "colour"});
    qwl::Value buffer = Buffer();
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4, -1}),
              "vertex_submit: Must finish with vertex_end() before submitting.");
    Call("vertex_begin", {buffer, format});
    PositionColour(buffer, 0, 0, 0xFF);
    // A buffer still open gives the same message as one that was never begun.
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4, -1}),
              "vertex_submit: Must finish with vertex_end() before submitting.");
    Call("vertex_end", {buffer});
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 7, -1}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4}), "vertex_submit: Illegal argument count");
    EXPECT_EQ(ErrorOf("vertex_submit", {77, 4, -1}), "vertex_submit: Illegal vertex buffer specified.");
    EXPECT_EQ(ErrorOf("vertex_submit_ext", {buffer, 4, -1, -1, 3}),
              "vertex_submit_ext: offset cannot be a negative number!");
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4, 12345}), "vertex_submit: trying to use a texture that does not exist");
    RValue integer;  // compiled code passes whole numbers as integers
    // The same missing texture as above, passed as an integer value instead of a real one; both
    // kinds have to reach the same lookup.
    RValue_InitInt(&integer, 12345);
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4, integer}),
              "vertex_submit: trying to use a texture that does not exist");
    // The pointer sprite_get_texture gives names a page entry, whose page draws.
    const uint32_t white = 0xFFFFFFFFu;
    TexturePageEntry entry{};
    entry.texture = static_cast<int16_t>(GR_Texture_Create(1, 1, 6, &white, 4));
    RValue pointer{};
    pointer.kind = VALUE_PTR;
    // The registered entry is a local variable, so it must be unregistered before the test
    // returns, or the registry would keep a pointer to a dead object.
    pointer.v64 = TexturePageEntry_Register(&entry);
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, 4, pointer}), "");
    TexturePageEntry_Unregister(&entry);
    EXPECT_EQ(ErrorOf("vertex_freeze", {}), "vertex_freeze: Illegal argument count");

    qwl::Value positions = Buffer();
    Call("vertex_begin", {positions, Format({"position"})});
    Call("vertex_position", {positions, 1, 1});
    Call("vertex_end", {positions});
    // A format of position alone can be built and written; it is only at submit that it is
    // refused.
    EXPECT_TRUE(Has(ErrorOf("vertex_submit", {positions, 4, -1}), "vertex format not supported by fixed function emulation")) << ErrorOf("vertex_submit", {positions, 4, -1});
}

TEST_F(VertexBufferTest, UpdateFromBufferCopiesWholeComponentsAndSkipsEmptyRanges)
{
    qwl::Value format = Format({"position_3d"});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    Call("vertex_position_3d", {buffer, 1, 2, 3});
    Call("vertex_position_3d", {buffer, 4, 5, 6});
    Call("vertex_end", {buffer});
    qwl::Value bytes = Floats({7, 8, 9});

    // A source offset past the used size leaves nothing to copy.
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {buffer, 0, bytes, 100}), "");
    EXPECT_EQ(FloatAt(Record(buffer), 0), 1.0f);
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 2);

    Call("vertex_update_buffer_from_buffer", {buffer, 12, bytes});
    EXPECT_EQ(FloatAt(Record(buffer), 12), 7.0f);
    // This leaves 32 bytes in use, which is two whole vertices of 12 and eight bytes over, so the
    // count stays at 2 until the missing z arrives.
    Call("vertex_update_buffer_from_buffer", {buffer, 24, bytes, 4});  // 8, 9 -> x, y of a third vertex
    EXPECT_EQ(FloatAt(Record(buffer), 28), 9.0f);
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 2);
    // Four bytes at 32 complete the third vertex: 36 / 12 = 3.
    Call("vertex_update_buffer_from_buffer", {buffer, 32, bytes, 0, 4});
    EXPECT_EQ(Num("vertex_get_number", {buffer}), 3);

    // Alignment is to a four-byte component, not to a vertex: 32 was accepted above though it is
    // no multiple of 12, while 2 is refused.
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {buffer, 2, bytes}),
              "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {buffer, 0, bytes, 0, 6}),
              "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
    // -4 is a multiple of four, so it is the sign that is refused here and not the alignment.
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {buffer, -4, bytes}),
              "vertex_update_buffer_from_buffer: destination offset must be a positive number");
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {buffer, 0, bytes, -4}),
              "vertex_update_buffer_from_buffer: source offset must be a positive number");
    // A new buffer has no content format until something is written to it, so there is no layout
    // to copy into.
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_buffer", {Buffer(), 0, bytes}),
              "vertex_update_buffer_from_buffer: unknown vertex buffer format");
}

TEST_F(VertexBufferTest, BuffersAreMadeFromByteBuffers)
{
    qwl::Value format = Format({"position_3d"});
    qwl::Value bytes = Floats({1, 2, 3, 4, 5, 6});
    qwl::Value whole = Call("vertex_create_buffer_from_buffer", {bytes, format});
    EXPECT_EQ(Num("vertex_get_number", {whole}), 2);
    // The capacity is exactly the 24 bytes copied; the 256-byte minimum of vertex_create_buffer
    // does not apply here.
    EXPECT_EQ(Num("vertex_get_buffer_size", {whole}), 24);
    EXPECT_EQ(FloatAt(Record(whole), 20), 6.0f);
    // An empty byte buffer gives an empty vertex buffer, its capacity the used size.
    qwl::Value empty = Call("vertex_create_buffer_from_buffer", {Call("buffer_create", {64, 1, 1}), format});
    EXPECT_EQ(Num("vertex_get_number", {empty}), 0);
    EXPECT_EQ(Num("vertex_get_buffer_size", {empty}), 0);

    // The offset is in bytes and the count in vertices: starting at 12 skips 1, 2, 3 and takes 4,
    // 5, 6.
    qwl::Value part = Call("vertex_create_buffer_from_buffer_ext", {bytes, format, 12, 1});
    EXPECT_EQ(Num("vertex_get_number", {part}), 1);
    EXPECT_EQ(FloatAt(Record(part), 0), 4.0f);
    EXPECT_EQ(ErrorOf("vertex_create_buffer_from_buffer_ext", {bytes, format, 0, -1}),
              "vertex_create_buffer_from_buffer_ext: vertex count cannot be a negative number!");
    EXPECT_EQ(ErrorOf("vertex_create_buffer_from_buffer", {bytes, 5}),
              "vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
    EXPECT_EQ(ErrorOf("vertex_create_buffer_from_buffer", {99, format}),
              "vertex_create_buffer_from_buffer: specified buffer doesn't exists");

    // And back: the byte-buffer rows read vertex buffers through their hook.
    VertexBuffers_InstallBufferHooks();
    qwl::Value copy = Call("buffer_create_from_vertex_buffer", {whole, 1, 1});
    EXPECT_EQ(Num("buffer_get_size", {copy}), 24);
    EXPECT_EQ(Num("buffer_peek", {copy, 20, 8}), 6.0);
    // Empties the hooks again so that tests run later do not find them installed.
    g_BufferHooks = BufferHooks{};
}

TEST_F(VertexBufferTest, UpdateFromVertexNeedsTheSameLayout)
{
    qwl::Value format = Format({"position_3d"});
    qwl::Value source = Call("vertex_create_buffer_from_buffer", {Floats({1, 2, 3, 4, 5, 6}), format});
    qwl::Value other = Call("vertex_create_buffer_from_buffer", {Floats({1, 2}), Format({"position"})});
    qwl::Value empty = Buffer();
    // Both positions are vertex indices: vertex 1 of the source goes to bytes 12 to 23 of the
    // destination. The count becomes 2 although vertex 0 was never written, and the destination,
    // having no format yet, takes the source's.
    Call("vertex_update_buffer_from_vertex", {empty, 1, source, 1});
    EXPECT_EQ(Num("vertex_get_number", {empty}), 2);
    EXPECT_EQ(FloatAt(Record(empty), 12), 4.0f);
    EXPECT_EQ(Record(empty)->contentFormat, IdOf(format));
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_vertex", {other, 0, source}),
              "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex "
              "format");
    EXPECT_EQ(ErrorOf("vertex_update_buffer_from_vertex", {source, 0, source}),
              "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
    // The source holds two vertices, so starting at 5 copies nothing and raises no error; vertex 0
    // still reads as zero.
    Call("vertex_update_buffer_from_vertex", {empty, 0, source, 5});  // past the end: nothing
    EXPECT_EQ(FloatAt(Record(empty), 0), 0.0f);
}

}  // namespace vertex_buffers_test
