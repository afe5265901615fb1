// The vertex_format_* and vertex_* built-ins.
#pragma once

#include <cstdint>

// Declares the script built-ins that define vertex formats and those that fill, freeze and draw
// vertex buffers. A script begins a format, adds elements and ends it, then opens a buffer with
// that format, writes its vertices, ends it and submits it.
class CInstance;
struct RValue;

// Gives the declarations one shared signature: the answer goes into result, and argc counts the
// values in args. It is undefined again at the end of the header, so including files do not see
// it.
#define VERTEX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

VERTEX_BUILTIN(F_VertexFormatBegin);
VERTEX_BUILTIN(F_VertexFormatEnd);
VERTEX_BUILTIN(F_VertexFormatDelete);
VERTEX_BUILTIN(F_VertexFormatAddPosition);
VERTEX_BUILTIN(F_VertexFormatAddPosition3d);
VERTEX_BUILTIN(F_VertexFormatAddColour);
VERTEX_BUILTIN(F_VertexFormatAddNormal);
VERTEX_BUILTIN(F_VertexFormatAddTexcoord);
VERTEX_BUILTIN(F_VertexFormatAddCustom);
VERTEX_BUILTIN(F_VertexFormatGetInfo);

VERTEX_BUILTIN(F_VertexCreateBuffer);
VERTEX_BUILTIN(F_VertexCreateBufferExt);
VERTEX_BUILTIN(F_VertexCreateBufferFromBuffer);
VERTEX_BUILTIN(F_VertexCreateBufferFromBufferExt);
VERTEX_BUILTIN(F_VertexDeleteBuffer);
VERTEX_BUILTIN(F_VertexBegin);
VERTEX_BUILTIN(F_VertexEnd);
VERTEX_BUILTIN(F_VertexFreeze);
VERTEX_BUILTIN(F_VertexGetNumber);
VERTEX_BUILTIN(F_VertexGetBufferSize);
VERTEX_BUILTIN(F_VertexUpdateBufferFromBuffer);
VERTEX_BUILTIN(F_VertexUpdateBufferFromVertex);
// The checked forms, the ones the table starts with.
VERTEX_BUILTIN(F_VertexPosition);
VERTEX_BUILTIN(F_VertexPosition3d);
VERTEX_BUILTIN(F_VertexColour);
VERTEX_BUILTIN(F_VertexArgb);
VERTEX_BUILTIN(F_VertexTexcoord);
VERTEX_BUILTIN(F_VertexNormal);
VERTEX_BUILTIN(F_VertexFloat1);
VERTEX_BUILTIN(F_VertexFloat2);
VERTEX_BUILTIN(F_VertexFloat3);
VERTEX_BUILTIN(F_VertexFloat4);
VERTEX_BUILTIN(F_VertexUbyte4);
VERTEX_BUILTIN(F_VertexSubmit);
VERTEX_BUILTIN(F_VertexSubmitExt);

#undef VERTEX_BUILTIN
