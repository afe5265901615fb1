// The particle-type table and its setters.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "runner/lang/ref_validity_hooks.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_types.h"

namespace {

// Keeps the particle types in a table of owned pointers, where the index a caller holds is the
// slot number. Destroying one type leaves a null slot for a later create to fill, so the indices
// of the others never shift. The setters look their type up through ParticleType_Get and store
// what they are given, without checking ranges or that min is below max. The table's slot count is
// also published through a validity hook, and emptying the table ends by telling the effects to
// forget their types.
std::vector<CParticleType*> s_types;

// Works on the record in place, so the type keeps its slot and pointers from ParticleType_Get stay
// valid across a reset.
void ResetType(CParticleType* type)
{
    // Saved first because the assignment below overwrites the whole record.
    uint32_t kept[3] = {type->colour[3], type->colour[4], type->colour[5]};
    const bool additive = type->additive;
    *type = CParticleType{};
    // After ParticleType_SetColourRGB these words hold gmax, bmin and bmax, so those three outlive
    // a reset while rmin, rmax and gmin do not.
    std::copy(kept, kept + 3, type->colour + 3);
    type->additive = additive;
}

}  // namespace

// The record still belongs to the table: the pointer is good until the type is destroyed. An empty
// slot gives null just as an index out of range does.
CParticleType* ParticleType_Get(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_types.size())) return nullptr;
    return s_types[static_cast<size_t>(index)];
}

// Scans from slot 0, so with slots {A, null, B} the new type gets index 1, and with three full
// slots it gets 3. An index kept after its type was destroyed can therefore come to name a
// different type.
int32_t ParticleType_Create()
{
    size_t slot = 0;
    while (slot < s_types.size() && s_types[slot] != nullptr) ++slot;
    // Growing by a null slot first lets the store below serve both cases, and leaves just an empty
    // slot if the allocation throws.
    if (slot == s_types.size()) s_types.push_back(nullptr);
    // A new record starts zero-filled in the kept fields: colours c3..c5 and additive.
    auto* type = new CParticleType{};
    s_types[slot] = type;
    return static_cast<int32_t>(slot);
}

// The table does not shrink, so ParticleType_Count stays the same. Destroying an index twice is
// harmless as long as no new type has taken the slot in between.
void ParticleType_Destroy(int32_t index)
{
    CParticleType* type = ParticleType_Get(index);
    if (type == nullptr) return;
    delete type;
    // Set to null rather than erased: erasing would move every later type down one index.
    s_types[static_cast<size_t>(index)] = nullptr;
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

void ParticleType_Reset(int32_t index)
{
    if (CParticleType* type = ParticleType_Get(index)) ResetType(type);
}

// Counts slots, empty ones included, so a loop up to this number must still expect null from
// ParticleType_Get. ParticleType_CountUsed gives the number of live types.
int32_t ParticleType_Count() { return static_cast<int32_t>(s_types.size()); }

// References of this kind are valid below the table's slot count (is_ref_valid, handle_parse).
[[maybe_unused]] static const bool s_particleTypeRefsHooked =
    (g_RefValidityHooks.count[REF_COUNT_PARTICLE_TYPE] = ParticleType_Count, true);

void ParticleType_DestroyAll()
{
    // Empty slots need no test, since deleting null does nothing.
    for (CParticleType* type : s_types) delete type;
    s_types.clear();
    s_types.shrink_to_fit();
    // New types start again at index 0 after this, so an index held from before could name an
    // unrelated type.
    Effect_ForgetTypes();
}

// For slots {A, null, B} it returns 2, with last = 2 and slots = 3; an empty table gives 0, -1 and
// 0. Either pointer may be null when the caller does not want that value.
int32_t ParticleType_CountUsed(int32_t* last, int32_t* slots)
{
    int32_t used = 0;
    int32_t highest = -1;
    for (size_t i = 0; i < s_types.size(); ++i) {
        if (s_types[i] == nullptr) continue;
        ++used;
        highest = static_cast<int32_t>(i);
    }
    if (last != nullptr) *last = highest;
    if (slots != nullptr) *slots = ParticleType_Count();
    return used;
}

// Declares t and returns from the enclosing function when the type is missing, so it fits only
// functions returning void, once per scope. It expands to two statements and must not stand under
// an if without braces.
#define WITH_TYPE(index)                       \
    CParticleType* t = ParticleType_Get(index); \
    if (t == nullptr) return

void ParticleType_SetShape(int32_t index, int32_t shape)
{
    WITH_TYPE(index);
    t->shape = shape;
    // A shape drops the sprite set before it, while ParticleType_SetSprite leaves the shape alone,
    // so the order of the two calls matters.
    t->sprite = -1;
}

void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random)
{
    WITH_TYPE(index);
    t->sprite = sprite;
    t->animate = animate;
    t->stretch = stretch;
    t->random = random;
}

// ParticleType_SetSprite does not touch the frame, so the two may be called in either order.
void ParticleType_SetSubimage(int32_t index, int32_t frame)
{
    WITH_TYPE(index);
    t->frame = frame;
}

// Gives both axes the same values; a later call for one axis changes that axis alone.
void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle)
{
    ParticleType_SetSizeX(index, min, max, incr, wiggle);
    ParticleType_SetSizeY(index, min, max, incr, wiggle);
}

void ParticleType_SetSizeX(int32_t index, float min, float max, float incr, float wiggle)
{
    WITH_TYPE(index);
    t->size_xmin = min;
    t->size_xmax = max;
    t->size_xincr = incr;
    t->size_xwiggle = wiggle;
}

void ParticleType_SetSizeY(int32_t index, float min, float max, float incr, float wiggle)
{
    WITH_TYPE(index);
    t->size_ymin = min;
    t->size_ymax = max;
    t->size_yincr = incr;
    t->size_ywiggle = wiggle;
}

void ParticleType_SetScale(int32_t index, float xscale, float yscale)
{
    WITH_TYPE(index);
    t->xscale = xscale;
    t->yscale = yscale;
}

void ParticleType_SetLife(int32_t index, int32_t min, int32_t max)
{
    WITH_TYPE(index);
    t->life_min = min;
    t->life_max = max;
}

// The spawned type's index is stored without a lookup, so it may name a type that does not exist
// yet.
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type)
{
    WITH_TYPE(index);
    t->step_number = number;
    t->step_type = type;
}

void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type)
{
    WITH_TYPE(index);
    t->death_number = number;
    t->death_type = type;
}

void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle)
{
    WITH_TYPE(index);
    t->speed_min = min;
    t->speed_max = max;
    t->speed_incr = incr;
    t->speed_wiggle = wiggle;
}

void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle)
{
    WITH_TYPE(index);
    t->dir_min = min;
    t->dir_max = max;
    t->dir_incr = incr;
    t->dir_wiggle = wiggle;
}

void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative)
{
    WITH_TYPE(index);
    t->ang_min = min;
    t->ang_max = max;
    t->ang_incr = incr;
    t->ang_wiggle = wiggle;
    t->ang_relative = relative;
}

void ParticleType_SetGravity(int32_t index, float amount, float direction)
{
    WITH_TYPE(index);
    t->grav_amount = amount;
    t->grav_dir = direction;
}

// The colour setters share one array of six words and each records its own colourMode. Words a
// setter does not write, here 1 to 5, keep what earlier calls left in them.
void ParticleType_SetColour1(int32_t index, uint32_t c0)
{
    WITH_TYPE(index);
    t->colourMode = 0;
    t->colour[0] = c0;
}

void ParticleType_SetColour2(int32_t index, uint32_t c0, uint32_t c1)
{
    WITH_TYPE(index);
    t->colourMode = 1;
    t->colour[0] = c0;
    t->colour[1] = c1;
}

void ParticleType_SetColour3(int32_t index, uint32_t c0, uint32_t c1, uint32_t c2)
{
    WITH_TYPE(index);
    t->colourMode = 2;
    t->colour[0] = c0;
    t->colour[1] = c1;
    t->colour[2] = c2;
}

void ParticleType_SetColourRGB(int32_t index, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax,
                               uint32_t bmin, uint32_t bmax)
{
    WITH_TYPE(index);
    t->colourMode = 3;
    // Fills all six words as min and max pairs: red in 0 and 1, green in 2 and 3, blue in 4 and 5.
    const uint32_t words[6] = {rmin, rmax, gmin, gmax, bmin, bmax};
    std::copy(words, words + 6, t->colour);
}

void ParticleType_SetColourHSV(int32_t index, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax,
                               uint32_t vmin, uint32_t vmax)
{
    WITH_TYPE(index);
    t->colourMode = 4;
    // Same layout as the RGB words, so colourMode alone tells the two apart.
    const uint32_t words[6] = {hmin, hmax, smin, smax, vmin, vmax};
    std::copy(words, words + 6, t->colour);
}

// Stores the same two words as ParticleType_SetColour2; only the mode differs, 5 against 1.
void ParticleType_SetColourMix(int32_t index, uint32_t c0, uint32_t c1)
{
    WITH_TYPE(index);
    t->colourMode = 5;
    t->colour[0] = c0;
    t->colour[1] = c1;
}

void ParticleType_SetAlpha1(int32_t index, float a)
{
    WITH_TYPE(index);
    t->alpha1 = t->alpha2 = t->alpha3 = a;
}

void ParticleType_SetAlpha2(int32_t index, float a1, float a2)
{
    WITH_TYPE(index);
    t->alpha1 = a1;
    // The midpoint keeps the three values on a straight line: 1 and 0 give 1, 0.5, 0.
    t->alpha2 = (a1 + a2) * 0.5f;
    t->alpha3 = a2;
}

void ParticleType_SetAlpha3(int32_t index, float a1, float a2, float a3)
{
    WITH_TYPE(index);
    t->alpha1 = a1;
    t->alpha2 = a2;
    t->alpha3 = a3;
}

void ParticleType_SetBlend(int32_t index, bool additive)
{
    WITH_TYPE(index);
    t->additive = additive;
}

#undef WITH_TYPE
