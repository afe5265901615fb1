// The vertex writers. The checked forms find the element each value belongs
// to and warn about writes out of the format's order; the fast forms, which
// release mode switches to, lay values out in call order.
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_builtins.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// An element's values, in the bytes they take in the vertex.
struct VertexValues {
    // Sixteen bytes hold the widest element, four floats.
    uint8_t bytes[16];
    uint32_t size;
};

// No usage has the value 0, as they start at 1, so it can stand for any of them.
constexpr uint32_t kAnyUsage = 0;

// Grows the block by half its size and `bytes` when `bytes` more do not fit
// after the write offset.
void Vertex_Reserve(VertexBufferRecord* record, uint32_t bytes)
{
    // The sum is taken in 64 bits so that a large write offset cannot wrap round and pass the
    // test.
    if (static_cast<uint64_t>(record->capacity) >= static_cast<uint64_t>(record->writeOffset) + bytes) return;
    // With capacity 100, write offset 90 and 24 bytes wanted, 114 does not fit and the block grows
    // to 100 + 50 + 24 = 174. Adding the bytes themselves makes the growth sufficient even from a
    // capacity of 0.
    VertexBuffer_SetCapacity(record, record->capacity + record->capacity / 2 + bytes);
}

// The shared gate of the checked writers. The argument count is tested first, because the buffer
// reference is read from args[0]. A null return means that the error has already been shown and
// the caller has only to leave.
VertexBufferRecord* Vertex_OpenBuffer(int32_t argc, int32_t wanted, RValue* args)
{
    if (argc != wanted) {
        Error_Show("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    VertexBufferRecord* record = VertexBuffer_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_BUFFER)));
    if (record == nullptr || record->frozen) {
        Error_Show("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (record->builderFormat == VERTEX_NO_FORMAT) {
        Error_Show("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    return record;
}

// Checked writing: usage kAnyUsage finds the element by type alone.
void Vertex_WriteChecked(const char* name, RValue& result, int32_t argc, int32_t wanted, RValue* args, uint32_t usage,
                         uint32_t type, const VertexValues& values)
{
    // Set before any check, so every way out leaves a result of 0.
    RValue_InitReal(&result, 0.0);
    VertexBufferRecord* record = Vertex_OpenBuffer(argc, wanted, args);
    if (record == nullptr) return;
    const VertexFormatRecord* format = VertexFormat_Get(record->builderFormat);
    if (format == nullptr) {
        Error_Show("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // An empty mask means a new vertex is starting. Room for the whole stride is made once here;
    // the write offset stays put until the vertex is complete, so its remaining elements need no
    // further check.
    if (record->writtenMask == 0) Vertex_Reserve(record, format->stride);
    const VertexElementRecord* found = nullptr;
    bool matched = false;
    // Takes the first matching element not yet written in this vertex. With two float2 texture
    // coordinates, the first call fills one and the second call the other; a third, made before
    // the vertex is complete, finds both taken.
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElementRecord& element = format->elements[i];
        if (element.type != type || (usage != kAnyUsage && element.usage != usage)) continue;
        // Remembers that the format does have such an element, which decides between the two error
        // messages below.
        matched = true;
        if ((record->writtenMask & element.bit) == 0) {
            found = &element;
            break;
        }
    }
    if (found == nullptr) {
        Error_Show(matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                           : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    // Writes by type alone give no order warning. For the others, each earlier element still
    // missing gives one warning, and the value is written all the same.
    if (usage != kAnyUsage) {
        for (const VertexElementRecord* earlier = format->elements; earlier != found; ++earlier) {
            if ((record->writtenMask & earlier->bit) == 0)
                g_OutputConsole->Output(
                    "warning - %s - vertex buffer is being filled out of order, should be filled "
                    "in same order as format declaration\n",
                    name);
        }
    }
    // The element's own offset places the value, so elements written out of order still land where
    // the format puts them.
    std::memcpy(record->data + record->writeOffset + found->offset, values.bytes, values.size);
    record->writtenMask |= found->bit;
    // The vertex is complete once every element's bit is set, whatever the order: bits 1, 2 and 4
    // add up to a mask of 7. Only then are the vertex counted and the offset moved on by the
    // stride.
    if (record->writtenMask == format->elementMask) {
        record->writtenMask = 0;
        ++record->vertexCount;
        record->writeOffset += format->stride;
    }
}

// Fast writing: no search and no messages; a buffer that is not open for
// writing is still left alone.
void Vertex_WriteFast(RValue& result, RValue* args, const VertexValues& values)
{
    RValue_InitReal(&result, 0.0);
    VertexBufferRecord* record = VertexBuffer_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_BUFFER)));
    if (record == nullptr || record->frozen || record->builderFormat == VERTEX_NO_FORMAT) return;
    // Grown by a whole vertex before every write, as checked writing grows
    // at a vertex's start; a value wider than the format's vertex still fits.
    const VertexFormatRecord* format = VertexFormat_Get(record->builderFormat);
    if (format != nullptr) Vertex_Reserve(record, format->stride);
    Vertex_Reserve(record, values.size);
    std::memcpy(record->data + record->writeOffset, values.bytes, values.size);
    // The offset moves by the size of the value, not by the stride, so calls made out of the
    // format's order put their bytes in the wrong elements.
    record->writeOffset += values.size;
    // Vertices are counted by number of writes, not by bytes: with three elements per vertex,
    // every third call completes one, whatever the types written.
    if (++record->elementIndex >= record->elementsPerVertex) {
        record->elementIndex = 0;
        ++record->vertexCount;
    }
}

// Values start at args[1], after the buffer. The count must be at most 4 to fit the 16 bytes; a
// count of 0 reads no argument and gives a size of 0.
VertexValues VertexFloats(RValue* args, int32_t count)
{
    VertexValues values{};
    for (int32_t i = 0; i < count; ++i) {
        const float value = Arg_GetFloat(args, i + 1);
        std::memcpy(values.bytes + 4 * i, &value, 4);
    }
    values.size = 4u * static_cast<uint32_t>(count);
    return values;
}

VertexValues VertexWord(uint32_t word)
{
    VertexValues values{};
    std::memcpy(values.bytes, &word, 4);
    values.size = 4;
    return values;
}

// Packs the low 24 bits of the colour with alpha in the top byte. Alpha is clamped before the
// cast, as converting an out-of-range double to an integer is undefined. The fraction is cut off:
// colour 0x0000FF with alpha 0.5 gives 127.5, then 127, and so 0x7F0000FF.
VertexValues VertexColourValues(RValue* args)
{
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt64(args, 1)) & 0xFFFFFFu;
    const double alpha = Arg_GetReal(args, 2) * 255.0;
    // NaN counts as 0.
    const uint32_t a = alpha > 255.0 ? 255u : alpha > 0.0 ? static_cast<uint32_t>(alpha) : 0u;
    return VertexWord(colour | a << 24);
}

// The first value goes in the lowest byte: 1, 2, 3, 4 packs to 0x04030201. Each value is masked
// rather than clamped, so 256 becomes 0 and -1 becomes 255.
VertexValues VertexUbyte4Values(RValue* args)
{
    uint32_t word = 0;
    for (int32_t i = 0; i < 4; ++i) word |= (static_cast<uint32_t>(Arg_GetInt32(args, i + 1)) & 0xFFu) << (8 * i);
    return VertexWord(word);
}

// The values expression is pasted into the function body, where args is the parameter. The
// argument count is ignored, so the script must pass every argument the expression reads.
#define VERTEX_FAST(name, values)                                            \
    void name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) \
    {                                                                        \
        Vertex_WriteFast(result, args, values);                              \
    }
// Without an element search, the usage no longer matters: position, texture coordinate and float2
// all write the same two floats.
VERTEX_FAST(F_VertexPositionFast, VertexFloats(args, 2))
VERTEX_FAST(F_VertexPosition3dFast, VertexFloats(args, 3))
VERTEX_FAST(F_VertexColourFast, VertexColourValues(args))
VERTEX_FAST(F_VertexArgbFast, VertexWord(static_cast<uint32_t>(Arg_GetInt64(args, 1))))
VERTEX_FAST(F_VertexTexcoordFast, VertexFloats(args, 2))
VERTEX_FAST(F_VertexNormalFast, VertexFloats(args, 3))
VERTEX_FAST(F_VertexFloat1Fast, VertexFloats(args, 1))
VERTEX_FAST(F_VertexFloat2Fast, VertexFloats(args, 2))
VERTEX_FAST(F_VertexFloat3Fast, VertexFloats(args, 3))
VERTEX_FAST(F_VertexFloat4Fast, VertexFloats(args, 4))
VERTEX_FAST(F_VertexUbyte4Fast, VertexUbyte4Values(args))
#undef VERTEX_FAST

void F_VertexSubmitFast(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The result is -1 whether or not anything is submitted.
    RValue_InitReal(&result, -1.0);
    const int32_t index = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_BUFFER));
    const VertexBufferRecord* record = VertexBuffer_Get(index);
    if (record == nullptr || record->contentFormat == VERTEX_NO_FORMAT) return;
    // One routine serves both vertex_submit and vertex_submit_ext. Only a call with at least five
    // arguments supplies a first vertex and a count; otherwise 0 and -1 are passed.
    const int32_t first = argc >= 5 ? Arg_GetInt32(args, 3) : 0;
    const int32_t count = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    VertexBuffer_Submit(index, Arg_GetInt32(args, 1), &args[2], first, count);
}

void F_VertexFreezeFast(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    VertexBufferRecord* record = VertexBuffer_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_BUFFER)));
    // A buffer still open for writing, or already frozen, is left alone and the result stays -1.
    if (record == nullptr || record->frozen || record->builderFormat != VERTEX_NO_FORMAT) return;
    RValue_InitReal(&result, VertexBuffer_Freeze(record));
}

}  // namespace

void F_VertexPosition(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The values are built before Vertex_WriteChecked can test the argument count, so a wrong
    // count must read none of them here. The other checked writers guard their arguments in the
    // same way.
    Vertex_WriteChecked("vertex_position", result, argc, 3, args, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2,
                        VertexFloats(args, argc == 3 ? 2 : 0));
}
void F_VertexPosition3d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_position_3d", result, argc, 4, args, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3,
                        VertexFloats(args, argc == 4 ? 3 : 0));
}
void F_VertexColour(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_colour", result, argc, 3, args, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR,
                        argc == 3 ? VertexColourValues(args) : VertexValues{});
}
void F_VertexArgb(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The word is stored as given, alpha included, into the same kind of element that
    // vertex_colour fills.
    Vertex_WriteChecked("vertex_argb", result, argc, 2, args, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR,
                        argc == 2 ? VertexWord(static_cast<uint32_t>(Arg_GetInt64(args, 1))) : VertexValues{});
}
void F_VertexTexcoord(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Both usage and type have to match: a format whose texture coordinate is a float3 is refused
    // with an error.
    Vertex_WriteChecked("vertex_texcoord", result, argc, 3, args, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2,
                        VertexFloats(args, argc == 3 ? 2 : 0));
}
void F_VertexNormal(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_normal", result, argc, 4, args, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3,
                        VertexFloats(args, argc == 4 ? 3 : 0));
}
void F_VertexFloat1(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Any usage will do, so the value goes to the first unwritten float1 element of the format.
    Vertex_WriteChecked("vertex_float1", result, argc, 2, args, kAnyUsage, VERTEX_TYPE_FLOAT1,
                        VertexFloats(args, argc == 2 ? 1 : 0));
}
void F_VertexFloat2(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_float2", result, argc, 3, args, kAnyUsage, VERTEX_TYPE_FLOAT2,
                        VertexFloats(args, argc == 3 ? 2 : 0));
}
void F_VertexFloat3(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_float3", result, argc, 4, args, kAnyUsage, VERTEX_TYPE_FLOAT3,
                        VertexFloats(args, argc == 4 ? 3 : 0));
}
void F_VertexFloat4(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Vertex_WriteChecked("vertex_float4", result, argc, 5, args, kAnyUsage, VERTEX_TYPE_FLOAT4,
                        VertexFloats(args, argc == 5 ? 4 : 0));
}
void F_VertexUbyte4(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Only a UBYTE4 element matches; a colour element is also four bytes wide but has a different
    // type.
    Vertex_WriteChecked("vertex_ubyte4", result, argc, 5, args, kAnyUsage, VERTEX_TYPE_UBYTE4,
                        argc == 5 ? VertexUbyte4Values(args) : VertexValues{});
}

// Swaps the routine behind each script function by name, so scripts call the same names in either
// mode. A writer added to one form needs an entry here, or switching will not reach it.
void Vertex_SetCheckedWriters(bool checked)
{
    struct Forms {
        const char* name;
        BuiltinRoutine checked;
        BuiltinRoutine fast;
    };
    // Both spellings of the colour writer are listed, since each name is replaced separately.
    static constexpr Forms kForms[] = {
        {"vertex_position", F_VertexPosition, F_VertexPositionFast},
        {"vertex_position_3d", F_VertexPosition3d, F_VertexPosition3dFast},
        {"vertex_colour", F_VertexColour, F_VertexColourFast},
        {"vertex_color", F_VertexColour, F_VertexColourFast},
        {"vertex_argb", F_VertexArgb, F_VertexArgbFast},
        {"vertex_texcoord", F_VertexTexcoord, F_VertexTexcoordFast},
        {"vertex_normal", F_VertexNormal, F_VertexNormalFast},
        {"vertex_float1", F_VertexFloat1, F_VertexFloat1Fast},
        {"vertex_float2", F_VertexFloat2, F_VertexFloat2Fast},
        {"vertex_float3", F_VertexFloat3, F_VertexFloat3Fast},
        {"vertex_float4", F_VertexFloat4, F_VertexFloat4Fast},
        {"vertex_ubyte4", F_VertexUbyte4, F_VertexUbyte4Fast},
        {"vertex_submit", F_VertexSubmit, F_VertexSubmitFast},
        {"vertex_submit_ext", F_VertexSubmitExt, F_VertexSubmitFast},
        {"vertex_freeze", F_VertexFreeze, F_VertexFreezeFast},
    };
    for (const Forms& forms : kForms) Builtin_Replace(forms.name, checked ? forms.checked : forms.fast);
}
