// instance_copy and the direct entries of compiled code.
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/script/argument_getters.h"

namespace {

// Duplicates the calling instance, and gives compiled code direct ways to destroy and count
// instances. The direct entries fill in missing arguments and then hand over to the instance
// commands; only the counts for self and other are settled here, as 0 or 1.
constexpr int32_t kDirectSelf = -1;
constexpr int32_t kDirectOther = -2;

bool CountsAsLiveInstance(const CInstance* instance)
{
    return instance != nullptr && instance->m_objectKind == OBJECT_KIND_INSTANCE && Instance_IsLive(instance);
}

}  // namespace

void F_InstanceCopy(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Set first, so that both early returns answer -1.
    RValue_InitReal(&result, -1.0);
    if (g_RunWorld == nullptr) return;
    if (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE) {
        Error_Show("instance_copy : source is not an instance");
        return;
    }
    const bool performEvents = Arg_GetBool(args, 0);
    // One id serves the constructor, the restoration after copying and the result.
    const int32_t id = Instance_NextId();
    auto* copy = new CInstance(self->i_x, self->i_y, id, self->i_objectindex, false);
    Instance_CopyFrom(copy, self, true);
    // The copy is a new instance: its own id, and on no layer until one takes it.
    copy->i_id = id;
    copy->m_Instflags &= ~INSTANCE_ON_LAYER;
    // Joins the room only once its identity is settled, so it is never entered under the source's
    // id.
    g_RunWorld->AddInstance(copy);  // enters the collision index too
    if (performEvents) {
        Instance_PerformEvent(copy, copy, EVENT_PRE_CREATE, 0);
        Instance_PerformEvent(copy, copy, EVENT_CREATE, 0);
        // Set only after both events; without events this function leaves the flag as copying left
        // it.
        copy->m_Instflags |= INSTANCE_CREATED;
    }
    // Built from the id, so the answer is the same even if the Create event destroyed the copy.
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, id);
}

void Instance_DestroyDirect(CInstance* self, CInstance* other, int32_t argc, RValue** args)
{
    // Each element of args points to a single value, hence index 0 in both reads.
    const int32_t target = argc > 0 ? Arg_GetInt32(args[0], 0) : kDirectSelf;
    const bool runDestroyEvent = argc > 1 ? Arg_GetBool(args[1], 0) : true;
    Instance_Destroy(self, other, target, runDestroyEvent, false);
}

double Instance_NumberDirect(CInstance* self, CInstance* other, int32_t object)
{
    if (object == kDirectSelf) return CountsAsLiveInstance(self) ? 1.0 : 0.0;
    if (object == kDirectOther) return CountsAsLiveInstance(other) ? 1.0 : 0.0;
    return Command_InstanceNumber(object);
}
