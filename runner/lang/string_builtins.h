// The string built-ins: measuring, indexing, cutting, searching, replacing,
// value-to-text and placeholder formatting, joining, splitting, trimming and
// case.
//
// Text is UTF-8 walked in place: a character is as long as its lead byte says,
// positions are 1-based characters (1-based bytes for the byte built-ins), and
// substrings compare byte for byte at character starts. Every text result is a
// new string value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/routines.h"

struct RefArray;

// The text of source with find replaced by replacement, the first occurrence
// only or, with all, every one left to right (a replacement is never searched
// again). An empty find gives a copy. The text comes from the memory manager
// into *out for the caller to free; a null source leaves *out untouched.
void String_Replace(const char* source, char** out, const char* find, const char* replacement, bool all);

// How far the elements of set, tried in order and again from the first after
// every match, reach into the text from its start (the offset where the rest
// begins) or from its end (the length that remains). -1 when an element is
// not a string. Empty elements are left out: they would match forever. A null
// set (an array value without a record) trims nothing.
int32_t String_TrimStartSet(const char* text, const RefArray* set);
int32_t String_TrimEndSet(const char* text, const RefArray* set);

// --- the routines, named by the built-in registry ---

void F_StringLength(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringByteLength(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringByteAt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringSetByteAt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringCharAt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringOrdAt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringCopy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringInsert(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringPos(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringPosExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringLastPos(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringLastPosExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringStartsWith(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringEndsWith(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringReplace(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringReplaceAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringRepeat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringHashToNewline(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringFormat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringForeach(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void F_String(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void F_StringConcat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringConcatExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringJoin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringJoinExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringSplit(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringSplitExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringTrim(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringTrimStart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringTrimEnd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringUpper(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringLower(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringLetters(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringDigits(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringLettersDigits(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
