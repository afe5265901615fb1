// Three-way comparison of two int64_t keys, in the form bsearch and qsort take.
#pragma once

// -1, 0 or 1 as *a is below, equal to or above *b.
int Int64_Compare(const void* a, const void* b);
