// Lengths, bytes and characters, and cutting texts by character position.
#include <algorithm>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/string/utf8.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/string_builtins_internal.h"
#include "runner/script/argument_getters.h"

using string_builtins::NextChar;
using string_builtins::SetTextRange;
using string_builtins::SkipChars;

namespace {

// A 1-based position argument as the 0-based count of characters (or bytes)
// before it; 64 bits so that the lowest position cannot wrap.
int64_t CharsBefore(const RValue* args, int32_t index)
{
    return std::max<int64_t>(static_cast<int64_t>(Arg_GetInt32(args, index)) - 1, 0);
}

}  // namespace

void F_StringLength(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_AssignReal(&result, UTF8_Length(Arg_GetString(args, 0)));
}

void F_StringByteLength(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_AssignReal(&result, static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

void F_StringByteAt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t index = CharsBefore(args, 1);
    if (index >= length) index = length - 1;
    // An empty text has no last byte to fall back on.
    const int value = index < 0 ? 0 : static_cast<unsigned char>(text[index]);
    RValue_AssignReal(&result, value);
}

void F_StringSetByteAt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    const int64_t index = static_cast<int64_t>(Arg_GetInt32(args, 1)) - 1;
    const int32_t byte = Arg_GetInt32(args, 2);
    const size_t length = std::strlen(text);
    if (index < 0 || index >= static_cast<int64_t>(length)) {
        SetTextRange(&result, text, length);
        Error_Show("string_set_byte_at : index beyond end of string");
        return;
    }
    string_builtins::TextBuilder copy(length);
    copy.Append(text, length);
    copy.Data()[index] = static_cast<char>(byte & 0xFF);
    // A zero byte ends the text there.
    if ((byte & 0xFF) == 0) copy.Truncate(static_cast<size_t>(index));
    copy.MoveTo(&result);
}

void F_StringCharAt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* p = Arg_GetString(args, 0);
    if (!SkipChars(&p, CharsBefore(args, 1))) {
        SetTextRange(&result, "", 0);
        return;
    }
    SetTextRange(&result, p, static_cast<size_t>(NextChar(p) - p));
}

void F_StringOrdAt(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* p = Arg_GetString(args, 0);
    double code = -1;
    // At the terminator the decoder answers 0: one past the last character.
    if (SkipChars(&p, CharsBefore(args, 1))) code = UTF8_Decode(p);
    RValue_AssignReal(&result, code);
}

void F_StringCopy(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* begin = Arg_GetString(args, 0);
    const int64_t skip = CharsBefore(args, 1);
    const int64_t count = std::max<int64_t>(Arg_GetInt32(args, 2), 0);
    if (!SkipChars(&begin, skip) || *begin == '\0') {
        SetTextRange(&result, "", 0);
        return;
    }
    const char* end = begin;
    SkipChars(&end, count);
    SetTextRange(&result, begin, static_cast<size_t>(end - begin));
}

void F_StringDelete(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    int64_t position = Arg_GetInt32(args, 1);
    const int64_t count = Arg_GetInt32(args, 2);
    const int64_t length = UTF8_Length(text);

    // A negative position counts from the end.
    if (position > 0) --position;
    const int64_t start = position >= 0 ? std::min(position, length) : std::max(position + length, int64_t{0});
    int64_t first = start;
    int64_t deleted = 0;
    if (count >= 0) {
        deleted = std::min(count, length - start);
    } else {
        // A negative count deletes the characters that end at start.
        deleted = std::min(-count, start + 1);
        first = start - deleted + 1;
    }

    const char* cut = text;
    if (!SkipChars(&cut, first) || *cut == '\0') {
        SetTextRange(&result, text, std::strlen(text));
        return;
    }
    const char* rest = cut;
    SkipChars(&rest, deleted);
    const size_t before = static_cast<size_t>(cut - text);
    const size_t after = std::strlen(rest);
    string_builtins::TextBuilder built(before + after);
    built.Append(text, before);
    built.Append(rest, after);
    built.MoveTo(&result);
}

void F_StringInsert(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* inserted = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const char* split = text;
    SkipChars(&split, CharsBefore(args, 2));
    const size_t before = static_cast<size_t>(split - text);
    const size_t middle = std::strlen(inserted);
    const size_t after = std::strlen(split);
    string_builtins::TextBuilder built(before + middle + after);
    built.Append(text, before);
    built.Append(inserted, middle);
    built.Append(split, after);
    built.MoveTo(&result);
}

void F_StringRepeat(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* piece = Arg_GetString(args, 0);
    const int32_t count = Arg_GetInt32(args, 1);
    const size_t pieceLength = std::strlen(piece);
    const size_t length = count > 0 ? pieceLength * static_cast<size_t>(count) : 0;
    string_builtins::TextBuilder built(length);
    char* out = built.Reserve(length);
    // Doubling what is written already keeps long repetitions to a few copies.
    if (length > 0) {
        std::memcpy(out, piece, pieceLength);
        size_t written = pieceLength;
        while (written < length) {
            const size_t chunk = std::min(written, length - written);
            std::memcpy(out + written, out, chunk);
            written += chunk;
        }
    }
    built.Advance(length);
    built.MoveTo(&result);
}
