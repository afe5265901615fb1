// Particle systems across a room change: systems that die with the room go,
// persistent ones leave the room without an element and join the next room,
// on the layer of the same name when they sat on a named layer of the room's
// design.
#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"

namespace {

// Carries particle systems over a room change in two halves. The room-end half walks the system
// table, destroys the systems bound to the room and detaches the rest, noting the layer name of
// those that sat on a design layer. The room-start half gives each system without an element a new
// one, then empties the notes. The notes are indexed by system slot, so they match only while
// systems keep their slots between the two calls.
struct RememberedLayer {
    bool named = false;
    std::string name;
};
std::vector<RememberedLayer> s_remembered;

}  // namespace

void ParticleSystem_RoomEnd(CRoom* room)
{
    s_remembered.assign(static_cast<size_t>(ParticleSystem_Count()), RememberedLayer{});
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s == nullptr) continue;
        CLayer* layer = nullptr;
        CLayerElementBase* found = room != nullptr && s->elementId != -1 ? Room_GetElementById(room, s->elementId, &layer)
                                                                          : nullptr;
        auto* element = found != nullptr && found->type == LAYER_ELEMENT_PARTICLES
                            ? static_cast<CLayerParticleElement*>(found)
                            : nullptr;
        if (s->destroyAtRoomEnd) {
            // A layer of the room's own design keeps its element.
            if (element != nullptr && layer != nullptr && !layer->dynamic) {
                // Both sides of the link are cut before the destroy call, which would otherwise
                // remove the element along with the system.
                element->systemIndex = -1;
                s->elementId = -1;
            }
            ParticleSystem_Destroy(i);
            continue;
        }
        if (element != nullptr) {
            if (layer != nullptr && !layer->dynamic && layer->name != nullptr) {
                // The name is copied as text before the element is removed, so the note does not
                // depend on the layer afterwards.
                s_remembered[static_cast<size_t>(i)].named = true;
                s_remembered[static_cast<size_t>(i)].name = layer->name;
            }
            Layer_RemoveElement(room, s->elementId, true, false);
        }
        s->elementId = -1;
    }
}

void ParticleSystem_RoomStart(CRoom* room)
{
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s == nullptr || s->elementId != -1 || room == nullptr) continue;
        // The table may have grown since the room end, so a slot past the notes counts as unnamed.
        const bool named = static_cast<size_t>(i) < s_remembered.size() && s_remembered[static_cast<size_t>(i)].named;
        CLayerParticleElement* element = Layer_AllocParticleSystemElement();
        element->systemIndex = i;
        int32_t id = -1;
        if (named) {
            const char* name = s_remembered[static_cast<size_t>(i)].name.c_str();
            CLayer* layer = Room_GetLayerByName(room, name);
            if (layer == nullptr) layer = Room_CreateLayer(room, Real_TruncateToInt32(s->depth), name);
            id = Room_AddLayerElement(room, layer, element, false);
        }
        // Also reached when the named layer did not take the element, since id is then still
        // negative.
        if (id < 0) id = Room_AddElementAtDepth(room, Real_TruncateToInt32(s->depth), element, false, true);
        if (id < 0) {
            LayerPool_ReturnElement(element);
            continue;
        }
        s->elementId = id;
    }
    s_remembered.clear();
}
