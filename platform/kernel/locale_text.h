// The C library's text routines that depend on a locale, each fixed to one
// locale whatever locale the process has switched to.
#pragma once

#include <cstdint>

// Numbers as strtod and strtoll read them in the "C" locale: the point is
// always '.'. *end is where reading stopped (the text itself when nothing
// was read).
double LocaleText_ParseReal(const char* text, char** end);
int64_t LocaleText_ParseInteger(const char* text, char** end, int base);
// strcasecmp: compares without the case of letters, in the process's locale.
int LocaleText_CompareNoCase(const char* a, const char* b);
// Letter case of a character up to 0xFFFF by the C.UTF-8 tables, which know
// every letter of that range ("C", ASCII only, where the system has none).
bool LocaleText_IsLower(uint32_t character);
bool LocaleText_IsUpper(uint32_t character);
uint32_t LocaleText_ToLower(uint32_t character);
uint32_t LocaleText_ToUpper(uint32_t character);
