// The text forms of the structures: the upper-case hexadecimal dump of a
// little-endian record (a version word naming the kind and the value
// generation, the counters, then the values, each a kind word and its
// payload).
//
// Readers take generations 1 to 3 of each kind (3 is the only one written)
// and, through a flag, a legacy value layout. The text is game code's to
// keep anywhere, so a reader trusts nothing in it: a negative counter, or
// one the memory manager cannot give positions for, fails the read before
// the structure changes; values past the end of the data read as the real 0
// (the positions are made zero and the reading stops there); a string takes
// only the bytes there are, an array count is cut to what the bytes left can
// hold, nesting stops at kDsTextMaxDepth, and kinds that are not values of
// their own (or carry no payload) read as undefined.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CStream;

// The versions: kind * 100 + generation.
constexpr int32_t DS_TEXT_STACK = 100;
constexpr int32_t DS_TEXT_QUEUE = 200;
constexpr int32_t DS_TEXT_LIST = 300;
constexpr int32_t DS_TEXT_MAP = 400;
constexpr int32_t DS_TEXT_PRIORITY = 500;
constexpr int32_t DS_TEXT_GRID = 600;
constexpr int32_t DS_TEXT_GENERATION = 3;

// How ReadValue reads a value.
enum DsReadMode : int32_t {
    DS_READ_CURRENT = 0,  // generation 3
    DS_READ_LEGACY = 1,   // a kind word, a double and a string for every value
    DS_READ_GENERATION1 = 2,
    DS_READ_GENERATION2 = 3,
};

// Arrays nested deeper than this read and write as undefined.
constexpr int32_t kDsTextMaxDepth = 64;

// Appends the value's kind word (low 24 bits) and payload. Kinds that cannot
// be written print "Attempting to WriteValue for unsupported type %d\n" on
// the debug console and write the kind word alone; an array that holds
// itself writes that inner occurrence as undefined.
void WriteValue(CStream* stream, const RValue* value);
// Reads one value into out (released first).
void ReadValue(RValue* out, CStream* stream, int32_t mode);

// A stream holding the text's bytes, and the first word: the version.
int32_t DsText_Open(CStream* stream, const char* text);
// The mode for a version of the kind (base DS_TEXT_*); -1 for another kind's
// version or a generation outside 1 to 3.
int32_t DsText_Mode(int32_t version, int32_t base, bool legacy);
// Positions for a reader to fill, each the real 0 (all bits clear), taken
// before the structure changes and freed unless taken over.
class DsTextPositions {
public:
    // False for a negative count, or one the memory manager cannot give (it
    // has reported the failure). No block for a count of 0.
    bool Make(int64_t count);
    RValue* Take()
    {
        RValue* block = m_pBlock;
        m_pBlock = nullptr;
        return block;
    }
    DsTextPositions() = default;
    ~DsTextPositions();
    DsTextPositions(const DsTextPositions&) = delete;
    DsTextPositions& operator=(const DsTextPositions&) = delete;

private:
    RValue* m_pBlock = nullptr;
};
// Whether the data is used up: every value read from here on is the real 0,
// which the positions already hold.
bool DsText_Spent(const CStream* stream);
// The capacity a writer's stream starts with: room for the counters and
// that many values of a real's size, so that large structures grow the
// stream a few times at most.
int32_t DsText_Capacity(int64_t values);
// A stream with the version written, for a writer to go on with.
void DsText_Begin(CStream* stream, int32_t base);
// The stream's written bytes as a new hexadecimal text (MM_Free it).
char* DsText_Finish(const CStream* stream);

// One field of a colon map text decoded as a new string (MM_Free it): the
// hex pairs up to the next ',', ':' or the end; the cursor moves past them.
char* DS_ReadHexString(const char** cursor);
