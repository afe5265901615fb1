// The sequences a room record lists: one layer "Sequence" holding an element
// for each listed sequence that exists. Their instances are made when the
// room's elements get their run-time data.
#include <cstdint>

#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_properties.h"

void Sequence_AddRoomSequences(CRoom* room, const int32_t* list)
{
    if (room == nullptr || list == nullptr || list[0] < 1) return;
    CLayer* layer = Room_CreateLayer(room, 0, "Sequence");
    if (layer == nullptr) return;
    if (layer->id > g_LayerMinimumId) Layer_SetMinimumId(layer->id);
    const int32_t count = list[0];
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t index = list[i];
        if (SequenceManager::GetSequence(index) == nullptr) continue;
        CLayerSequenceElement* element = Layer_AllocSequenceElement();
        element->seq_id = index;
        element->sequenceInstance = -1;
        element->x = 0.0f;
        Room_AddLayerElement(room, layer, element, false);
    }
}
