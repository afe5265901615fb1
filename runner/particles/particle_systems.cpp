// The particle-system table and its lifecycle.
#include "runner/particles/particle_systems.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runner/core/frame_timing.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"

namespace {

// Owns the particle systems in a table whose index is the system's id; a null entry is a free slot
// that a later creation may take. A system and its layer element refer to each other by number,
// and the helpers below set up and end that link. Depth changes wait in a list until they are
// applied, while layer changes happen at once. An update takes a system's emitters in turn through
// ageing, motion and countdowns. Teardown has two forms: one removes elements from the running
// room, the other only frees records.
std::vector<CParticleSystem*> s_systems;
// Systems whose depth changed this step, each once.
std::vector<int32_t> s_pendingDepth;

// Puts the fields back to their defaults except the element link and the room-end choice. The
// emitter list is emptied without deleting what it points to, so the emitters must be freed first.
void RestoreClearedFields(CParticleSystem* s)
{
    const int32_t elementId = s->elementId;
    const bool destroyAtRoomEnd = s->destroyAtRoomEnd;
    *s = CParticleSystem{};
    s->elementId = elementId;
    s->destroyAtRoomEnd = destroyAtRoomEnd;
}

// The id is read from the element here, so the attach helpers call this only once the room has
// accepted the element.
void Link(int32_t index, CParticleSystem* s, CLayerParticleElement* element)
{
    if (element == nullptr) return;
    element->systemIndex = index;
    s->elementId = element->id;
}

// Looks the element up by id and checks its type before the cast. An early return leaves layer
// unwritten, so callers that read it start it at null.
CLayerParticleElement* FindElement(CRoom* room, const CParticleSystem* s, CLayer** layer)
{
    if (room == nullptr || s->elementId == -1) return nullptr;
    CLayerElementBase* element = Room_GetElementById(room, s->elementId, layer);
    if (element == nullptr || element->type != LAYER_ELEMENT_PARTICLES) return nullptr;
    return static_cast<CLayerParticleElement*>(element);
}

void RemoveElement(CParticleSystem* s)
{
    CRoom* room = g_RunRoom;
    if (room != nullptr && s->elementId != -1 && FindElement(room, s, nullptr) != nullptr)
        Layer_RemoveElement(room, s->elementId, true, false);
    s->elementId = -1;
}

// A new element for the system at a depth of the room (a dynamic layer made when none is there).
void AttachAtDepth(int32_t index, CParticleSystem* s, CRoom* room, int32_t depth)
{
    if (room == nullptr) return;
    CLayerParticleElement* element = Layer_AllocParticleSystemElement();
    element->systemIndex = index;
    if (Room_AddElementAtDepth(room, depth, element, false, true) < 0) {
        LayerPool_ReturnElement(element);
        return;
    }
    Link(index, s, element);
}

// On false the element is already back in the pool and the system's link is untouched, so the
// caller can try another place.
bool AttachToLayer(int32_t index, CParticleSystem* s, CRoom* room, CLayer* layer)
{
    CLayerParticleElement* element = Layer_AllocParticleSystemElement();
    element->systemIndex = index;
    if (Room_AddLayerElement(room, layer, element, false) < 0) {
        LayerPool_ReturnElement(element);
        return false;
    }
    Link(index, s, element);
    return true;
}

}  // namespace

CParticleSystem* ParticleSystem_Get(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_systems.size())) return nullptr;
    return s_systems[static_cast<size_t>(index)];
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

int32_t ParticleSystem_Count() { return static_cast<int32_t>(s_systems.size()); }

// References of this kind are valid below the table's slot count (is_ref_valid, handle_parse).
[[maybe_unused]] static const bool s_particleSystemInstanceRefsHooked =
    (g_RefValidityHooks.count[REF_COUNT_PARTICLE_SYSTEM_INSTANCE] = ParticleSystem_Count, true);

// With slots {A, null, B} the result is 2, last is 2 and slots is 3; an empty table gives last -1.
// Either pointer may be null.
int32_t ParticleSystem_CountUsed(int32_t* last, int32_t* slots)
{
    int32_t used = 0;
    int32_t highest = -1;
    for (size_t i = 0; i < s_systems.size(); ++i) {
        if (s_systems[i] == nullptr) continue;
        ++used;
        highest = static_cast<int32_t>(i);
    }
    if (last != nullptr) *last = highest;
    if (slots != nullptr) *slots = ParticleSystem_Count();
    return used;
}

int32_t ParticleSystem_CountParticles(int32_t index)
{
    const CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return 0;
    int32_t total = 0;
    for (const CParticleEmitter* e : s->emitters) total += e->count;
    return total;
}

// Takes the lowest free slot, so the index of a destroyed system can come back: {A, null, B} gives
// 1, a full table of three gives 3.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element)
{
    size_t slot = 0;
    while (slot < s_systems.size() && s_systems[slot] != nullptr) ++slot;
    if (slot == s_systems.size()) s_systems.push_back(nullptr);
    auto* s = new CParticleSystem{};
    s_systems[slot] = s;
    const auto index = static_cast<int32_t>(slot);
    Link(index, s, element);
    s->destroyAtRoomEnd = !persistent;
    // The depth comes from the element's own layer, which need not be layerId's when the target
    // room is not the current one.
    if (layerId != -1 && element != nullptr && element->layer != nullptr)
        s->depth = static_cast<float>(element->layer->depth);
    return index;
}

CLayerParticleElement* ParticleSystem_PlaceElement(int32_t layerId)
{
    CRoom* current = g_RunRoom;
    CLayerParticleElement* element = Layer_AllocParticleSystemElement();
    int32_t id = -1;
    if (layerId == -1) {
        id = Room_AddElementAtDepth(current, 0, element, false, true);
    } else {
        CRoom* target = Layer_GetTargetRoom();
        CLayer* layer = target != nullptr ? Room_GetLayerById(target, layerId) : nullptr;
        // With another room as target, the layer only has to exist there; the element still goes
        // into the current room at depth 0.
        if (layer != nullptr)
            id = target == current ? Room_AddLayerElement(current, layer, element, false)
                                   : Room_AddElementAtDepth(current, 0, element, false, true);
    }
    if (id < 0) {
        LayerPool_ReturnElement(element);
        return nullptr;
    }
    return element;
}

int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent)
{
    // Placed before the system is made, so a failure uses up no slot.
    CLayerParticleElement* element = ParticleSystem_PlaceElement(layerId);
    if (element == nullptr) return -1;
    return ParticleSystem_Create(layerId, persistent, element);
}

void ParticleSystem_Clear(int32_t index, bool newElement)
{
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    // Both calls take the index, so they run while the system is in the table, and before the
    // reset drops its emitter list.
    ParticleEmitter_ClearParticles(index);
    ParticleEmitter_FreeAll(index);
    RestoreClearedFields(s);
    if (!newElement) return;
    CRoom* room = g_RunRoom;
    CLayer* layer = nullptr;
    const CLayerParticleElement* element = FindElement(room, s, &layer);
    // The reset has set the depth to 0, so an element already on a layer of depth 0 can stay.
    if (element != nullptr && layer != nullptr && layer->depth == 0) return;
    RemoveElement(s);
    AttachAtDepth(index, s, room, 0);
}

void ParticleSystem_Destroy(int32_t index)
{
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    // Clearing keeps the element id, which the removal after it needs. The slot is then set to
    // null, not erased, so other systems keep their indexes.
    ParticleSystem_Clear(index, false);
    RemoveElement(s);
    delete s;
    s_systems[static_cast<size_t>(index)] = nullptr;
}

void ParticleSystem_DestroyAll()
{
    for (size_t i = 0; i < s_systems.size(); ++i) ParticleSystem_Destroy(static_cast<int32_t>(i));
    s_systems.clear();
    s_systems.shrink_to_fit();
    s_pendingDepth.clear();
}

void Particle_ClearAll()
{
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
}

void Particle_Shutdown()
{
    ParticleSystem_FreeRecords();
    ParticleType_DestroyAll();
    Particle_FreeShapeTextures();
}

void ParticleSystem_FreeRecords()
{
    for (size_t i = 0; i < s_systems.size(); ++i) {
        ParticleEmitter_ClearParticles(static_cast<int32_t>(i));
        ParticleEmitter_FreeAll(static_cast<int32_t>(i));
        delete s_systems[i];
    }
    s_systems.clear();
    s_systems.shrink_to_fit();
    s_pendingDepth.clear();
}

// Declares s and returns from the calling function when there is no such system, so it fits only
// functions that return void.
#define WITH_SYSTEM(index)                         \
    CParticleSystem* s = ParticleSystem_Get(index); \
    if (s == nullptr) return

void ParticleSystem_SetPosition(int32_t index, float x, float y)
{
    WITH_SYSTEM(index);
    s->xorigin = x;
    s->yorigin = y;
}

void ParticleSystem_SetColour(int32_t index, uint32_t colour, float alpha)
{
    WITH_SYSTEM(index);
    s->colour = colour;
    s->alpha = alpha;
}

void ParticleSystem_SetAngle(int32_t index, float degrees)
{
    WITH_SYSTEM(index);
    s->angle = degrees;
}

void ParticleSystem_SetAutoDraw(int32_t index, bool on)
{
    WITH_SYSTEM(index);
    s->automaticDraw = on;
}

void ParticleSystem_SetAutoUpdate(int32_t index, bool on)
{
    WITH_SYSTEM(index);
    s->automaticUpdate = on;
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew)
{
    WITH_SYSTEM(index);
    s->oldToNew = oldToNew;
}

void ParticleSystem_SetGlobalSpace(int32_t index, bool on)
{
    WITH_SYSTEM(index);
    s->globalSpace = on;
}

void ParticleSystem_SetMatrix(int32_t index, const float matrix[16])
{
    WITH_SYSTEM(index);
    std::copy(matrix, matrix + 16, s->matrix);
}

void ParticleSystem_SetDepth(int32_t index, float depth)
{
    WITH_SYSTEM(index);
    s->depth = depth;
    // The list holds indexes, not depths: setting 100 and then 50 before the list is applied
    // leaves one entry and one move, to 50.
    if (std::find(s_pendingDepth.begin(), s_pendingDepth.end(), index) == s_pendingDepth.end())
        s_pendingDepth.push_back(index);
}

void ParticleSystem_ApplyDepthChanges()
{
    for (size_t i = 0; i < s_pendingDepth.size(); ++i) ParticleSystem_ReattachAtDepth(s_pendingDepth[i]);
    s_pendingDepth.clear();
}

void ParticleSystem_ReattachAtDepth(int32_t index)
{
    WITH_SYSTEM(index);
    RemoveElement(s);
    AttachAtDepth(index, s, g_RunRoom, Real_TruncateToInt32(s->depth));
}

void ParticleSystem_SetLayer(int32_t index, int32_t layerId)
{
    WITH_SYSTEM(index);
    CRoom* current = g_RunRoom;
    RemoveElement(s);
    CRoom* target = Layer_GetTargetRoom();
    // A layer id counts only when the target room is the current one; otherwise the system is
    // placed again at its stored depth.
    CLayer* layer = target != nullptr && target == current ? Room_GetLayerById(current, layerId) : nullptr;
    if (layer != nullptr && AttachToLayer(index, s, current, layer)) {
        s->depth = static_cast<float>(layer->depth);
        return;
    }
    AttachAtDepth(index, s, current, Real_TruncateToInt32(s->depth));
}

int32_t ParticleSystem_GetLayer(int32_t index)
{
    const CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return -1;
    CLayer* layer = nullptr;
    if (FindElement(g_RunRoom, s, &layer) == nullptr || layer == nullptr) return -1;
    return layer->id;
}

#undef WITH_SYSTEM

void ParticleSystem_UpdateAll()
{
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(i);
    }
}

void ParticleSystem_Update(int32_t index)
{
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    // The factor turns microseconds into seconds: 16667 becomes about 0.0167.
    const float deltaSeconds = static_cast<float>(Run_GetDeltaTime()) * 0.000001f;
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        CParticleEmitter* e = s->emitters[i];
        // A disabled emitter is frozen, its particles neither ageing nor moving. A draining one
        // still runs so that its last particles can die.
        if (!e->enabled || (!e->created && !e->draining)) continue;
        // Ageing closes up the dead first, so motion walks only living records. Particles added by
        // the countdowns are first aged in the next update.
        ParticleEmitter_AgeParticles(s, e);
        ParticleEmitter_MoveSizeColourAlpha(e);
        ParticleEmitter_RunCountdowns(index, static_cast<int32_t>(i), deltaSeconds);
    }
}
