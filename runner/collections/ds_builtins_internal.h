// What the ds_* built-ins share: resolving structure arguments and writing
// their plain results.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CDS_List;
class CDS_Map;

// The live structure the argument names, or null after the argument check
// has reported (a wrong type, an index out of range or a free slot). id,
// when given, receives the index.
CDS_Map* DsMap_FromArg(const RValue* args, int32_t index, int32_t* id = nullptr);
CDS_List* DsList_FromArg(const RValue* args, int32_t index, int32_t* id = nullptr);
// For destroy: only the range is checked, so a free slot passes.
int32_t DsMap_IndexArg(const RValue* args, int32_t index);
int32_t DsList_IndexArg(const RValue* args, int32_t index);

inline void DsResult_Real(RValue& result, double real) { RValue_InitReal(&result, real); }
inline void DsResult_Flag(RValue& result, bool flag) { RValue_InitReal(&result, flag ? 1.0 : 0.0); }

// The argument as a list or map element marked as naming a structure: bits
// 28 to 31 of its kind word replaced by the mark.
inline RValue DsValue_Marked(const RValue* value, uint32_t mark)
{
    RValue marked = *value;
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    return marked;
}

class CDS_Grid;
// The live grid the argument names, or null after the check has reported.
CDS_Grid* DsGrid_FromArg(const RValue* args, int32_t index, int32_t* id = nullptr);

// The text as the string result, then frees it (MM_Free); null gives "".
void DsResult_Text(RValue& result, char* text);
