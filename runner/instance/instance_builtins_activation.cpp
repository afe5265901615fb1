// Activation and deactivation built-ins. They only change flags; the room
// moves the instances between its lists at the next list update.
#include "runner/assets/sprite.h"
#include "runner/core/object/object_base.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/argument_getters.h"

// Switches instances between active and deactivated, picked by target or by rectangle. The region
// built-ins first store the rectangle and the inside flag in g_ActivationRegion, and the tests
// then read them from there. Activation walks the rebuilt list of deactivated instances, while
// deactivation by region walks the room's own linked lists. Where the caller is to be spared, it
// is switched off with the rest and switched on again afterwards.
ActivationRegion g_ActivationRegion;

namespace {

constexpr int32_t kActivateSelf = -1;
constexpr int32_t kActivateOther = -2;
constexpr int32_t kActivateAll = -3;

// Self and other can be objects of another kind, so the kind is checked before instance flags are
// read.
bool NamesInstance(const CInstance* instance)
{
    return instance != nullptr && instance->m_objectKind == OBJECT_KIND_INSTANCE;
}

bool IsDeactivatedInstance(const CInstance* instance)
{
    // Comparing under the whole mask demands the deactivated bit and no other inactive bit, so an
    // instance that is also marked destroyed does not match.
    return (instance->m_Instflags & INSTANCE_INACTIVE_MASK) == INSTANCE_DEACTIVATED;
}

void ActivateIfDeactivated(CInstance* instance)
{
    if (IsDeactivatedInstance(instance)) Instance_Activate(instance);
}

void StoreRegion(RValue* args, bool inside)
{
    const float left = Arg_GetFloat(args, 0);
    const float top = Arg_GetFloat(args, 1);
    // Arguments 2 and 3 are a width and a height: 10, 20, 100, 50 gives left 10, top 20, right
    // 110, bottom 70.
    g_ActivationRegion = {inside, left, top, left + Arg_GetFloat(args, 2), top + Arg_GetFloat(args, 3)};
}

bool BoxOutside(const float* box)
{
    const ActivationRegion& region = g_ActivationRegion;
    // Outside means no overlap at all. With right at 110, a box starting at 110 is still inside
    // and one starting at 111 is outside.
    return box[1] > region.bottom || region.top > box[3] || box[0] > region.right || region.left > box[2];
}

bool RefreshedBoxOutside(CInstance* instance)
{
    // A stale box would judge the instance by where it used to be; the refresh also moves its
    // collision index entry.
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
    return BoxOutside(instance->i_bbox);
}

// An instance with neither sprite nor mask is judged by its position.
bool Outside(CInstance* instance)
{
    if (Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex))
        return RefreshedBoxOutside(instance);
    const ActivationRegion& region = g_ActivationRegion;
    return region.top > instance->i_y || instance->i_x > region.right || region.left > instance->i_x ||
           instance->i_y > region.bottom;
}

void ActivationRegion_Visit(CInstance* instance)
{
    // The comparison serves both modes: with inside true it holds when Outside is false, with
    // inside false when Outside is true.
    if (Outside(instance) != g_ActivationRegion.inside) ActivateIfDeactivated(instance);
}

void DeactivateInRegion(RoomInstanceList* list)
{
    // Following m_pNext after the call works because deactivation leaves the links alone until the
    // list update.
    for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
        if (Instance_IsLive(instance) && RefreshedBoxOutside(instance) != g_ActivationRegion.inside)
            Instance_Deactivate(instance);
}

}  // namespace

// The order of the tests matters: ids are recognised before object indices, since both are
// non-negative. An unknown id, or a negative target other than -1, -2 and -3, does nothing.
void Instance_ActivateTarget(CInstance* self, CInstance* other, int32_t target)
{
    if (target == kActivateSelf || target == kActivateOther) {
        CInstance* named = target == kActivateSelf ? self : other;
        if (NamesInstance(named) && !Instance_IsDead(named)) Instance_Activate(named);
    } else if (target >= INSTANCE_FIRST_ID) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr) ActivateIfDeactivated(instance);
    } else if (target == kActivateAll) {
        for (CInstance* instance : InstanceList_Deactivated()) Instance_Activate(instance);
    } else if (target >= 0) {
        for (CInstance* instance : InstanceList_Deactivated())
            if (instance->i_objectindex == target || Object_HasAncestor(instance->m_pObject, target))
                Instance_Activate(instance);
    }
}

void F_InstanceActivateAll(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    for (CInstance* instance : InstanceList_Deactivated()) {
        // Queuing the instance also raises the list count, which tells later walks in this step to
        // look for live instances among the deactivated.
        g_ActivationChangeList.AppendUnique(instance);
        Instance_SetDeactivated(instance, false);
    }
}

void F_InstanceActivateObject(RValue&, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    Instance_ActivateTarget(self, other, Arg_GetInt32(args, 0));
}

void F_InstanceActivateRegion(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The region must be stored before the walk, because the visitor takes no region argument.
    StoreRegion(args, Arg_GetBool(args, 4));
    InstanceList_Deactivated(ActivationRegion_Visit);
}

void F_InstanceDeactivateAll(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const bool notMe = Arg_GetBool(args, 0);
    for (CInstance* instance : InstanceList_Active())
        if (Instance_IsLive(instance)) Instance_Deactivate(instance);
    if (notMe && NamesInstance(self) && !Instance_IsDead(self)) Instance_Activate(self);
}

void F_InstanceDeactivateObject(RValue&, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, Arg_GetInt32(args, 0), self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        // The iterator moves past the instance before its state changes.
        ObjectIter_Advance(&iterator);
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if (Instance_IsLive(instance)) Instance_Deactivate(instance);
    }
}

void F_InstanceDeactivateRegion(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    StoreRegion(args, Arg_GetBool(args, 4));
    const bool notMe = Arg_GetBool(args, 5);
    if (g_RunWorld != nullptr) {
        DeactivateInRegion(&g_RunWorld->m_Active);
        // Live instances are found in this list only while earlier activations await the update.
        if (g_ActivationChangeList.count > 0) DeactivateInRegion(&g_RunWorld->m_Deactive);
    }
    if (notMe && NamesInstance(self) && !Instance_IsDead(self)) ActivateIfDeactivated(self);
}
