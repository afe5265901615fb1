/*
 * Range test that tells pointers into the loaded game-data block from others; nothing matches
 * while no block is loaded.
 */
#include <cstdint>

#include "runner/gamedata/game_data.h"

bool GameData_Contains(const void* pointer)
{
    if (pointer == nullptr || g_GameData.data == nullptr) return false;
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto start = reinterpret_cast<uintptr_t>(g_GameData.data);
    // The end is inclusive because GameData_ReadWholeFile allocates one byte more than the file's
    // length for a terminator.
    return address >= start && address <= start + g_GameData.size;
}
