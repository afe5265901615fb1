// Stand-in for indexed access of arrays: the stored element, or undefined past
// the end. Indexed access replaces it with its own element read.
#include "runner/core/value.h"
#include "runner/core/value_text_hooks.h"

void Array_ReadElementForText(const RefArray* array, int32_t index, RValue* out)
{
    if (array->m_pItems != nullptr && index >= 0 && index < array->m_length)
        RValue_CopyConstruct(out, &array->m_pItems[index]);
    else
        RValue_InitUndefined(out);
}
