// Binding the game's compiled code: the link record it hands over, and the
// ids the loader writes into its rows.
#pragma once

#include <cstdint>

struct OVCLinkRecord;

// What the game's program entry passes to the runner: fills the record.
using LinkGameCodeFunction = void (*)(OVCLinkRecord* record);

// Makes the record (zero-filled) and lets the game fill it; null unbinds.
void GameLink_Bind(LinkGameCodeFunction linkGameCode);
void GameLink_Release();

// The runner's variable counts, from the link record when it gives them.
extern int32_t g_GlobalVariableCount;
extern int32_t g_InstanceVariableCount;

// Before the chunk walk: the game's own names get their ids, then the
// collector is set up for loading and the global object is made.
void GameLink_BeforeChunks();
// After the chunk walk: the remaining variable rows, the built-in references
// and the script id records; new objects are young again.
void GameLink_AfterChunks();
