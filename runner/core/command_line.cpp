// The command line's text, its tokenizer, the argument table and the option values.
#include "runner/core/command_line.h"

#include <climits>
#include <cstring>
#include <string>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"

RunnerOptions g_RunnerOptions;
char* g_GameFile = nullptr;

namespace {

// Owned copy. Setting a new line frees this one, so a pointer got from Runner_GetCommandLine lasts
// only until the next set.
char* s_commandLine = nullptr;

// Grows by doubling: a command line may hold any number of tokens.
char** s_arguments = nullptr;
int32_t s_argumentCount = 0;
int32_t s_argumentCapacity = 0;

// Spaces and control characters. Bytes from 0x80 up belong to UTF-8
// sequences and stay inside tokens.
bool IsSeparator(unsigned char byte) { return byte <= 0x20; }

void AppendArgument(const char* token)
{
    // Count equals capacity at 0, 16, 32 and so on. The first append therefore reallocates from
    // null to 16 slots, and the 17th grows the table to 32.
    if (s_argumentCount == s_argumentCapacity) {
        s_argumentCapacity = s_argumentCapacity == 0 ? 16 : s_argumentCapacity * 2;
        s_arguments =
            static_cast<char**>(MM_ReAlloc(s_arguments, static_cast<uint64_t>(s_argumentCapacity) * sizeof(char*)));
    }
    s_arguments[s_argumentCount++] = String_Duplicate(token);
}

bool NeedsQuotes(const char* argument)
{
    // Unquoted, an empty argument would leave nothing but separators in the line and the tokenizer
    // would skip it.
    if (argument[0] == '\0') return true;
    for (const char* p = argument; *p != '\0'; ++p)
        if (IsSeparator(static_cast<unsigned char>(*p))) return true;
    return false;
}

}  // namespace

const char* Runner_GetCommandLine() { return s_commandLine; }

void Runner_SetCommandLine(const char* line)
{
    // Copied before the old line is freed, because the caller may pass the very pointer
    // Runner_GetCommandLine returned.
    char* copy = line != nullptr ? String_Duplicate(line) : nullptr;
    String_Free(s_commandLine);
    s_commandLine = copy;
}

void Runner_SetCommandLineFromArguments(int argc, char** argv)
{
    // The tokenizer knows no escapes, so a double quote inside an argument
    // cannot be passed on; it is dropped.
    std::string line;
    // The arguments run, my game.win and an empty one become: run "my game.win" ""
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        const bool quoted = NeedsQuotes(argv[i]);
        if (quoted) line += '"';
        for (const char* p = argv[i]; *p != '\0'; ++p)
            if (*p != '"') line += *p;
        if (quoted) line += '"';
    }
    Runner_SetCommandLine(line.c_str());
}

int32_t Runner_NextCommandLineToken(int32_t position, const char* line, char* token)
{
    token[0] = '\0';
    if (line == nullptr || line[position] == '\0') return position;
    while (line[position] != '\0' && IsSeparator(static_cast<unsigned char>(line[position]))) ++position;
    if (line[position] == '\0') return position;

    int32_t length = 0;
    bool quoted = false;
    // Quotes may open and close inside a token, and an unclosed one runs to the end of the line.
    // From position 5 of -game "my file.win" x the token is my file.win and the result is 19, the
    // space after the closing quote.
    for (; line[position] != '\0'; ++position) {
        const char byte = line[position];
        if (byte == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSeparator(static_cast<unsigned char>(byte))) break;
        // Stores at most 4095 bytes to leave room for the terminator, while the loop goes on so
        // that the returned position lies past the whole token.
        if (length < COMMAND_LINE_TOKEN_CAPACITY - 1) token[length++] = byte;
    }
    token[length] = '\0';
    // An empty quoted token is appended too, so a rise in the argument count, not the buffer,
    // tells it from the end of the line.
    AppendArgument(token);
    return position;
}

int32_t Runner_ArgumentCount() { return s_argumentCount; }

const char* Runner_Argument(int32_t index)
{
    // Growing the table moves only the pointer array, so a returned text stays valid until
    // Runner_ClearArguments.
    return index >= 0 && index < s_argumentCount ? s_arguments[index] : nullptr;
}

void Runner_ClearArguments()
{
    for (int32_t i = 0; i < s_argumentCount; ++i) String_Free(s_arguments[i]);
    MM_Free(s_arguments);
    // Null with zero capacity is the state AppendArgument starts from, so the table can be filled
    // again.
    s_arguments = nullptr;
    s_argumentCount = 0;
    s_argumentCapacity = 0;
}

void Runner_SetGameFile(const char* path) { String_Replace(&g_GameFile, path); }

int32_t Runner_ParseDecimal(const char* text)
{
    if (text == nullptr) return 0;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamping at 2147483648 on each digit keeps the next multiplication within 64 bits. That
        // value is one above INT32_MAX so that -3000000000 can still come out as -2147483648,
        // while 3000000000 is lowered to 2147483647 below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}
