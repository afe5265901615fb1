// Identity, flags and state: id and object, alarms, the solid, visible and
// persistent flags, depth and layer, the sequence links, and the bounding box.
#include <cstring>

#include "runner/core/value/conversions.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/argument_getters.h"

using namespace instance_variables;

namespace {

// For flags where each number that does not round to 0 means on, -1 included. Nothing else is
// updated, so it does not suit solid, which has to keep the collision tree in step.
template <uint32_t Flag>
bool SetFlagByFlagRule(CInstance* self, int32_t, RValue* value)
{
    SetFlag(self, Flag, FlagRule(value));
    return true;
}

bool GetObjectIndex(CInstance* self, int32_t, RValue* out)
{
    return Reference(out, REFTYPE_OBJECT, self->i_objectindex);
}

bool GetId(CInstance* self, int32_t, RValue* out)
{
    // Global code runs with the global object as self, which is no instance:
    // only its class name may be read.
    const char* className = reinterpret_cast<const OVObjectBase*>(self)->m_pClassName;
    // The global object answers -1 before i_id is touched, as it has no such field. A null class
    // name is taken as an instance.
    if (className != nullptr && std::strcmp(className, "Object") == 0) return Real(out, -1.0);
    return Reference(out, REFTYPE_INSTANCE, self->i_id);
}

// An index outside the alarms, none included, means alarm 0.
int32_t AlarmOf(int32_t index)
{
    // The cast folds both bounds into one test: -1 becomes 4294967295, which is above the count,
    // and so ends up as alarm 0.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT) ? index : 0;
}

bool GetAlarm(CInstance* self, int32_t index, RValue* out)
{
    return Real(out, Instance_GetAlarm(self, AlarmOf(index)));
}

bool SetAlarm(CInstance* self, int32_t index, RValue* value)
{
    // Goes straight to truncation from the double, without the rounding IntegerRule does first, so
    // 2.9 sets 2 and not 3.
    Instance_SetAlarm(self, AlarmOf(index), Real_TruncateToInt32(Number(value)));
    return true;
}

bool SetSolid(CInstance* self, int32_t, RValue* value)
{
    if (FlagRule(value)) {
        // Marking the box dirty along with the flag makes the next bounding box read compute it
        // afresh.
        self->m_Instflags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkDirty(self);
        return true;
    }
    self->m_Instflags &= ~INSTANCE_SOLID;
    // Objects with collision events or queries keep their instances in the
    // index whether solid or not.
    const uint32_t objectFlags = self->m_pObject != nullptr ? self->m_pObject->m_flags : 0;
    // The instance leaves the tree only if nothing else needs it there: neither the global setting
    // nor either of its object's two flags. An instance without an object counts as having no
    // flags.
    if (!g_CollisionAllObjects && (objectFlags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) == 0)
        CollisionTree_RemoveInstance(self);
    return true;
}

bool GetDepth(CInstance* self, int32_t, RValue* out) { return Real(out, self->i_depth); }

bool SetDepth(CInstance* self, int32_t, RValue* value)
{
    const float depth = NumberAsFloat(value);
    // Writing the depth it already has must not queue the instance for a re-sort. The comparison
    // is between floats, after the value was narrowed.
    if (depth == self->i_depth) return true;
    self->i_depth = depth;
    // The room re-sorts the instance at the next list update.
    g_DepthChangeList.AppendUnique(self);
    return true;
}

bool GetLayer(CInstance* self, int32_t, RValue* out)
{
    // The flag is tested before the id, because m_layerId alone does not show that the instance is
    // on a layer.
    if ((self->m_Instflags & INSTANCE_ON_LAYER) == 0) return Real(out, -1.0);
    const CLayer* layer = Room_GetLayerById(g_RunRoom, self->m_layerId);
    // A layer that is gone or on its way out reads as -1, although the instance still holds its
    // id.
    return Real(out, layer != nullptr && !Layer_IsBeingRemoved(layer) ? self->m_layerId : -1);
}

bool SetLayer(CInstance* self, int32_t, RValue* value)
{
    // Has to come before m_layerId is overwritten, while the instance still names the layer it is
    // leaving.
    Layer_RemoveInstance(g_RunRoom, self);
    self->m_layerId = Real_TruncateToInt32(Number(value));
    CLayer* layer = Room_GetLayerById(g_RunRoom, self->m_layerId);
    // An id that names no layer is still stored, but the instance is then added to none, and the
    // write counts as done.
    if (layer != nullptr) Layer_AddInstanceToLayer(g_RunRoom, layer, self);
    return true;
}

bool GetSequenceInstance(CInstance* self, int32_t, RValue* out)
{
    // Without a sequence the answer is undefined rather than an object value holding null.
    if (self->m_pSequenceInstance == nullptr) return Undefined(out);
    RValue_Release(out);
    RValue_InitObject(out, self->m_pSequenceInstance);
    return true;
}

bool SetDrawnBySequence(CInstance* self, int32_t, RValue* value)
{
    SetFlag(self, INSTANCE_DRAWN_BY_SEQUENCE, Arg_GetBool(value, 0));
    return true;
}

// The values are positions in i_bbox, so their order must follow that array: left, top, right,
// bottom. The rows in the table list right before top, which does not matter as each names its
// side.
enum BoxSide : int32_t { BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM };

template <BoxSide Side>
bool GetBoxSide(CInstance* self, int32_t, RValue* out)
{
    // The index entry moves with the box, so that it never holds a box the
    // instance no longer has.
    if ((self->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(self, true);
    // Reading a side can therefore change the instance: the first read after a change computes the
    // whole box, and reads of the other sides then find it ready.
    return Real(out, self->i_bbox[Side]);
}

// Rows without a setter are identity, links and state that the runner maintains. solid and depth
// have setters of their own because the collision tree and the depth list must hear of the change.
constexpr InstanceVariableRow kStateRows[] = {
    {INSTANCE_VAR_IN_COLLISION_TREE, "in_collision_tree", GetFlagAsReal<INSTANCE_IN_COLLISION_TREE>, nullptr},
    {INSTANCE_VAR_OBJECT_INDEX, "object_index", GetObjectIndex, nullptr},
    {INSTANCE_VAR_ID, "id", GetId, nullptr},
    {INSTANCE_VAR_ALARM, "alarm", GetAlarm, SetAlarm},
    {INSTANCE_VAR_SOLID, "solid", GetFlagAsReal<INSTANCE_SOLID>, SetSolid},
    {INSTANCE_VAR_VISIBLE, "visible", GetFlagAsReal<INSTANCE_VISIBLE>, SetFlagByFlagRule<INSTANCE_VISIBLE>},
    {INSTANCE_VAR_MANAGED, "managed", GetFlagAsReal<INSTANCE_MANAGED>, nullptr},
    {INSTANCE_VAR_PERSISTENT, "persistent", GetFlagAsReal<INSTANCE_PERSISTENT>, SetFlagByFlagRule<INSTANCE_PERSISTENT>},
    {INSTANCE_VAR_DEPTH, "depth", GetDepth, SetDepth},
    {INSTANCE_VAR_BBOX_LEFT, "bbox_left", GetBoxSide<BOX_LEFT>, nullptr},
    {INSTANCE_VAR_BBOX_RIGHT, "bbox_right", GetBoxSide<BOX_RIGHT>, nullptr},
    {INSTANCE_VAR_BBOX_TOP, "bbox_top", GetBoxSide<BOX_TOP>, nullptr},
    {INSTANCE_VAR_BBOX_BOTTOM, "bbox_bottom", GetBoxSide<BOX_BOTTOM>, nullptr},
    {INSTANCE_VAR_LAYER, "layer", GetLayer, SetLayer},
    {INSTANCE_VAR_IN_SEQUENCE, "in_sequence", GetFlagAsReal<INSTANCE_IN_SEQUENCE>, nullptr},
    {INSTANCE_VAR_SEQUENCE_INSTANCE, "sequence_instance", GetSequenceInstance, nullptr},
    {INSTANCE_VAR_DRAWN_BY_SEQUENCE, "drawn_by_sequence", GetFlagAsReal<INSTANCE_DRAWN_BY_SEQUENCE>,
     SetDrawnBySequence},
};

}  // namespace

std::span<const InstanceVariableRow> InstanceVariables_StateRows() { return kStateRows; }
