// A whole rollback state: the frame number, the room, the managed instances,
// every player's inputs of the frame just simulated and the random generator.
//
// frame u64 | room s32 | instance section | input bytes | 72 random bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Switches the running room when a state of another room is loaded without an
// instance list; the shell installs it (null: no switch).
extern void (*g_RollbackSwitchRoom)(int32_t room);

// False when an instance cannot be written (the state is then not made).
bool RollbackGame_SaveState(std::vector<uint8_t>* state, std::vector<uint32_t>* ids, int32_t* instanceBytes,
                            int32_t* instanceCount);
// ids: u32 N then N ids (idCount words), or null.
bool RollbackGame_LoadState(const uint8_t* state, size_t length, const uint32_t* ids, int32_t idCount);
// The readable summary of a state, for the session's state log.
void Rollback_PrintStateSummary(const uint8_t* state, size_t length);
