// How data structures hold values: stored copies, the copies handed back to
// game code, the one comparison, and the destruction of the structures that
// nested marks name.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

// Copies into raw storage, keeping the whole kind word (nested marks
// included). Strings and arrays are taken by counted reference, objects run
// the write barrier against the top of the context stack. The copy never
// owns a pointee: only the original deletes it.
void DsValue_Store(RValue* slot, const RValue* source);
// Releases what the slot holds and leaves it undefined.
void DsValue_Free(RValue* slot);
// The copy handed to game code: the top 8 bits of the kind word (the marks) cleared.
void DsValue_Return(RValue* result, const RValue* stored);

// The comparison of every find, delete, sort and key match: RValue_Compare
// within the data-structure precision, reporting nothing.
int32_t DsValue_Compare(const RValue* a, const RValue* b);
inline bool DsValue_Equal(const RValue* a, const RValue* b) { return DsValue_Compare(a, b) == 0; }

// One chain of nested destruction: every clear or destroy of a list or map
// opens one (a nested one joins the chain already open). A structure whose
// visit mark carries the chain's mark is already being destroyed further up,
// so nesting cycles end and nothing is destroyed twice.
class DsDestroyChain {
public:
    explicit DsDestroyChain(uint32_t* visitMark);
    ~DsDestroyChain();
    DsDestroyChain(const DsDestroyChain&) = delete;
    DsDestroyChain& operator=(const DsDestroyChain&) = delete;

    static bool Visited(uint32_t visitMark);
};

// When the value carries a nested mark, destroys the map (the map mark wins)
// or list it names and frees that slot; a free slot, an index out of range,
// or a structure already on the chain is skipped. Runs inside a chain.
void DsValue_DestroyNested(const RValue* value);

// Destroys the live structure in that slot (nested destruction included)
// and frees the slot; a free slot does nothing. Callers hold "DsMutex".
void DsMap_DestroyAt(int32_t index);
void DsList_DestroyAt(int32_t index);
