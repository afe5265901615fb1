// The `with` statement of compiled code: run a body once for each instance
// (or the struct) a target names, with self set to it and other to the old self.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

struct WithIterator {
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    CInstance** list = nullptr;  // entry 0 is null; the cursor walks towards it
    CInstance** cursor = nullptr;
};

// Sets self (and other) for the first run of the body; the result is how many
// runs there are (the body runs only when it is above 0). With_End must follow
// in every case.
int32_t With_Begin(WithIterator* iterator, CInstance** self, CInstance** other, const RValue* target);
// Moves self to the next instance; false when there is none.
bool With_Next(WithIterator* iterator, CInstance** self);
// Frees the instance list the iterator holds and clears it.
void WithIterator_Free(WithIterator* iterator);
// Frees the list and restores self and other.
void With_End(WithIterator* iterator, CInstance** self, CInstance** other);

// What a bytecode `with` over an object index gathers, in order: the live
// instances whose object is exactly that object, then the pending ones (to
// be relinked or to change activation) of it or of a descendant, each once.
// The list stays valid until the next gather; 0 for an object that does not
// exist.
int32_t With_GatherObjectInstances(int32_t objectIndex, CInstance* const** list);
