// The sequence list of a room record (version 3 and later): a count, then
// that many sequence indexes, handed to the sequences' hook, which places an
// element for each. A list that runs past the end of the file is left out.
#include <cstdint>
#include <vector>

#include "runner/gamedata/chunk_view.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"

void Room_ReadSequences(CRoom* room, const ChunkView& file, uint32_t sequenceDataOffset)
{
    if (room == nullptr || sequenceDataOffset == 0 || g_LayerElementHooks.addRoomSequences == nullptr) return;
    uint32_t count = 0;
    if (!file.FileWord(sequenceDataOffset, &count)) return;
    const int32_t listed = static_cast<int32_t>(count);
    if (listed < 1 || (file.fileSize - sequenceDataOffset) / 4 - 1 < count) return;
    std::vector<int32_t> list(count + 1);
    list[0] = listed;
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t word = 0;
        file.FileWord(sequenceDataOffset + 4 * i, &word);
        list[i] = static_cast<int32_t>(word);
    }
    g_LayerElementHooks.addRoomSequences(room, list.data());
}
