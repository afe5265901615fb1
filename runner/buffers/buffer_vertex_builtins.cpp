// The built-ins that copy vertex data into buffers. The vertex buffers
// belong to the graphics layer, reached through g_BufferHooks.
#include <climits>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_builtins.h"
#include "runner/buffers/buffer_builtins_internal.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/script/argument_getters.h"

// Filled in by the graphics layer. The vertexBuffer entry may be null, and then the lookups here
// fail as if the vertex buffer did not exist.
BufferHooks g_BufferHooks;

namespace {

// Resolves argument 0 through the hook, which describes the vertex buffer in *source. With no hook
// installed the && stops before the call, so callers must not read *source after a false.
bool FindVertexBuffer(const RValue* args, BufferVertexSource* source)
{
    const auto index = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_BUFFER));
    return g_BufferHooks.vertexBuffer != nullptr && g_BufferHooks.vertexBuffer(index, source);
}

// The checks both creating built-ins make, with the name of the one running;
// false when one failed (reported).
bool CheckSource(const char* name, const RValue* args, BufferVertexSource* source, int32_t* alignment)
{
    if (!FindVertexBuffer(args, source)) {
        Error_Show("%s: Specified vertex buffer doesn't exist.", name);
        return false;
    }
    if (source->frozen) {
        Error_Show("%s: Can't create buffer from frozen vertex buffer.", name);
        return false;
    }
    // hasFormat is a separate flag from formatFound, which the two built-ins taking a vertex range
    // test later, once the range has passed.
    if (source->vertexCount == 0 || !source->hasFormat) {
        Error_Show("%s: Can't create buffer from empty vertex buffer.", name);
        return false;
    }
    *alignment = Arg_GetInt32(args, 2);
    // Both ends are allowed: 1 and BUFFER_MAX_ALIGNMENT pass, 0 does not.
    if (*alignment < 1 || *alignment > BUFFER_MAX_ALIGNMENT) {
        Error_Show("%s: Illegal alignment size", name);
        return false;
    }
    return true;
}

// A new buffer holding `vertices` vertices from `first`; its index or -1 (reported).
void CreateFromVertices(RValue& result, const BufferVertexSource& source, int32_t type, int32_t alignment,
                        int32_t first, int32_t vertices)
{
    // Worked out in 64 bits so that the limit can be tested. A stride of 36 with 100,000,000
    // vertices is 3,600,000,000 bytes, above INT32_MAX, so Buffer_Create is not called and the
    // index is -1.
    const int64_t size = static_cast<int64_t>(source.stride) * vertices;
    const int32_t buffer = size <= INT32_MAX ? Buffer_Create(static_cast<int32_t>(size), type, alignment) : -1;
    IBuffer* made = Buffer_Get(buffer);
    // result is not written on this path: it keeps the -1 both callers stored before calling.
    if (made == nullptr) {
        // The message appears only for a type from BUFFER_FIXED to BUFFER_VBUFFER; for another
        // type this returns without one.
        if (type >= BUFFER_FIXED && type <= BUFFER_VBUFFER)
            Error_Show("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    // The offset is widened before the multiplication, as stride times first could pass 32 bits.
    // With stride 24 and first 10 the copy starts at byte 240.
    const uint8_t* from = source.bytes + static_cast<int64_t>(source.stride) * first;
    made->CopyMemoryIn(from, static_cast<int32_t>(size), 0, -1, 0, false, false, false);
    BufferResult_Ref(result, buffer);
}

}  // namespace

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Stored first, so that each early return below leaves -1 as the result.
    RValue_InitReal(&result, -1);
    BufferVertexSource source;
    int32_t alignment = 1;
    if (!CheckSource("buffer_create_from_vertex_buffer", args, &source, &alignment)) return;
    CreateFromVertices(result, source, Arg_GetInt32(args, 1), alignment, 0, source.vertexCount);
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    BufferVertexSource source;
    int32_t alignment = 1;
    if (!CheckSource("buffer_create_from_vertex_buffer_ext", args, &source, &alignment)) return;
    // The range is judged only after CheckSource has passed, so vertexCount is known not to be
    // zero here.
    const int32_t first = Arg_GetInt32(args, 3);
    int32_t vertices = Arg_GetInt32(args, 4);
    if (vertices <= 0) {
        Error_Show("buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.");
        return;
    }
    if (first < 0 || first >= source.vertexCount) {
        Error_Show("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.");
        return;
    }
    // A count running past the end is shortened, not refused: with 10 vertices, a start of 7 and a
    // count of 5, it becomes 3. Subtracting avoids the overflow that first + vertices could have,
    // and since first is below vertexCount at least one vertex remains.
    if (vertices > source.vertexCount - first) vertices = source.vertexCount - first;
    if (!source.formatFound) {
        Error_Show("buffer_create_from_vertex_buffer_ext: vertex format is invalid.");
        return;
    }
    CreateFromVertices(result, source, Arg_GetInt32(args, 1), alignment, first, vertices);
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Makes its own checks instead of using CheckSource, as there is no alignment argument and the
    // messages differ. The result parameter is left untouched.
    BufferVertexSource source;
    if (!FindVertexBuffer(args, &source)) {
        Error_Show("buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index");
        return;
    }
    if (source.frozen) {
        Error_Show("buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.");
        return;
    }
    if (source.vertexCount == 0 || !source.hasFormat) {
        Error_Show("buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.");
        return;
    }
    const int32_t first = Arg_GetInt32(args, 1);
    int32_t vertices = Arg_GetInt32(args, 2);
    if (vertices <= 0) {
        Error_Show("buffer_copy_from_vertex_buffer: Specified number of verts invalid.");
        return;
    }
    if (first < 0 || first >= source.vertexCount) {
        Error_Show("buffer_copy_from_vertex_buffer: Specified start vertex out of range.");
        return;
    }
    if (vertices > source.vertexCount - first) vertices = source.vertexCount - first;
    if (!source.formatFound) {
        Error_Show("buffer_copy_from_vertex_buffer: vertex format is invalid.");
        return;
    }
    // Looked up only after the vertex arguments have passed, so a call with several bad arguments
    // reports the vertex side first.
    IBuffer* destination = Buffer_Get(static_cast<int32_t>(Arg_GetRef(args, 3, REFTYPE_BUFFER)));
    if (destination == nullptr) {
        Error_Show("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
        return;
    }
    // The size of the whole source, not of the range. Once it is known to fit 32 bits, the
    // products for the range's offset and length below fit too, since the range lies inside the
    // source.
    const int64_t total = static_cast<int64_t>(source.stride) * source.vertexCount;
    if (total > INT32_MAX) return;
    // An empty destination is allowed to grow whatever its type; otherwise only a BUFFER_GROW one
    // is.
    const bool grow = destination->Type() == BUFFER_GROW || destination->Size() == 0;
    destination->CopyMemoryIn(source.bytes, static_cast<int32_t>(total), source.stride * first,
                              source.stride * vertices, Arg_GetInt32(args, 4), grow, destination->Type() == BUFFER_WRAP,
                              false);
}
