// The Log window's command line: a typed line names a built-in function or
// a script to call with arguments, or a built-in variable to print. Tab
// completes from the names the runner knows; Up and Down walk the
// completion list or the history of entered lines.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// Splits in place into words (runs of non-space; a double quote toggles a
// state in which spaces do not end the word; a word in quotes loses them).
std::vector<char*> DebugOverlay_SplitCommandLine(char* text);
// Runs the words; everything it prints goes to the debug console.
void DebugOverlay_ExecuteCommand(int32_t count, char** words, bool quiet);
// The names holding the word, those starting with it first, then the shorter,
// then by bytes.
void DebugOverlay_CollectCandidates(std::vector<const char*>* candidates, const char* word);
int DebugOverlay_CompareCandidates(const char* word, const char* a, const char* b);

// The history of entered lines, oldest first.
struct ConsoleHistory {
    std::list<std::string> lines;
    std::list<std::string>::iterator current = lines.end();
    bool HasCurrent() const { return current != lines.end(); }
    // Up (older, wrapping to the newest) or Down (newer, wrapping to the
    // oldest); with no current line either gives the newest. Null when empty.
    const std::string* Step(bool up);
    void Add(const char* line);
    void Reset() { current = lines.end(); }
};

// Whether a completion request for a word of this length rebuilds the
// list: at least 2 characters and not the length completed last.
bool DebugOverlay_CompletionWanted(int32_t length, int32_t* lastLength);

// The Log window's text after a line was entered; a line of spaces runs
// nothing and is not kept.
void DebugOverlay_EnterLine(ConsoleHistory* history, const char* line);
