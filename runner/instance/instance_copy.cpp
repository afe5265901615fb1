// Copying one instance's state into a freshly built one (instance_copy, and
// persistent instances entering a new room).
#include <algorithm>

#include "runner/assets/skeleton_instance.h"
#include "runner/core/gc/gc.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"

namespace {

// Flags that say which runner lists hold the instance: the copy is in none of them yet.
constexpr uint32_t kListMembershipFlags =
    INSTANCE_IN_COLLISION_TREE | INSTANCE_QUEUED_FOR_RELINK | INSTANCE_IN_DEACTIVATED_LIST;

// Copies the plain built-in fields; flags, box, object, alarms, layer id and the owned records are
// left to Instance_CopyFrom. The id is copied too and the id table is not updated here, so
// afterwards both instances carry the same i_id.
void CopyScalars(CInstance* target, const CInstance* source)
{
    target->i_id = source->i_id;
    target->i_spriteindex = source->i_spriteindex;
    target->i_sequencePos = source->i_sequencePos;
    target->i_lastSequencePos = source->i_lastSequencePos;
    target->i_sequenceDir = source->i_sequenceDir;
    target->i_imageindex = source->i_imageindex;
    target->i_imagespeed = source->i_imagespeed;
    target->i_framesWrapped = source->i_framesWrapped;
    target->i_imagescalex = source->i_imagescalex;
    target->i_imagescaley = source->i_imagescaley;
    target->i_imageangle = source->i_imageangle;
    target->i_imagealpha = source->i_imagealpha;
    target->i_imageblend = source->i_imageblend;
    target->i_maskindex = source->i_maskindex;
    target->i_depth = source->i_depth;
    target->i_x = source->i_x;
    target->i_y = source->i_y;
    target->i_xstart = source->i_xstart;
    target->i_ystart = source->i_ystart;
    target->i_xprevious = source->i_xprevious;
    target->i_yprevious = source->i_yprevious;
    target->i_direction = source->i_direction;
    target->i_speed = source->i_speed;
    target->i_friction = source->i_friction;
    target->i_gravitydir = source->i_gravitydir;
    target->i_gravity = source->i_gravity;
    target->i_hspeed = source->i_hspeed;
    target->i_vspeed = source->i_vspeed;
}

// The pointer goes back to null after the delete, so no later call reaches the freed map. An
// instance without a map is left alone.
void ReleaseOwnVariables(CInstance* instance)
{
    if (instance->m_pVariables == nullptr) return;
    instance->m_pVariables->ForEach([](int32_t, RValue* cell) {
        // The cell lets go of its value and is made undefined before it is given back, so a freed
        // cell no longer refers to what it held.
        RValue_Release(cell);
        RValue_InitUndefined(cell);
        RValue_FreeCell(cell, nullptr);
    });
    delete instance->m_pVariables;
    instance->m_pVariables = nullptr;
}

// Each value goes into a new cell of the target: strings and arrays gain a
// holder, and objects are recorded for the collector with the target as container.
void CopyVariables(CInstance* target, const CInstance* source)
{
    // A source without a map ends the copy before the release, so variables the target already has
    // stay as they are.
    if (source->m_pVariables == nullptr) return;
    ReleaseOwnVariables(target);
    VariableMap* variables = target->Variables();
    // Must be open while the cells below are copied, since it names the target as their container.
    GCContextScope context(target);
    source->m_pVariables->ForEach([variables](int32_t id, RValue* value) {
        RValue* cell = RValue_AllocCell();
        RValue_CopyConstruct(cell, value);
        variables->Insert(id, cell);
    });
}

// The start point of the path is the copy's own.
void CopyPath(CInstance* target, const CInstance* source)
{
    const InstancePathRecord* from = source->pPath;
    if (from == nullptr) return;
    InstancePathRecord* to = target->Path();
    to->i_pathindex = from->i_pathindex;
    // Positions are held to the range 0 to 1: 1.25 is stored as 1.0 and -0.5 as 0.0.
    to->i_pathposition = std::clamp(from->i_pathposition, 0.0f, 1.0f);
    to->i_pathspeed = from->i_pathspeed;
    to->i_pathscale = from->i_pathscale;
    to->i_pathorientation = from->i_pathorientation;
    to->i_pathend = from->i_pathend;
    to->i_pathpositionprevious = std::clamp(from->i_pathpositionprevious, 0.0f, 1.0f);
    to->i_timelineindex = from->i_timelineindex;
    to->i_timelineprevposition = from->i_timelineprevposition;
    to->i_timelineposition = from->i_timelineposition;
    to->i_timelinespeed = from->i_timelinespeed;
}

// The main skeleton is replaced only when the source has one. The mask skeleton always follows the
// source, so it ends up null when the source has none. Each old skeleton is freed before its
// pointer is overwritten.
void CopySkeletons(CInstance* target, const CInstance* source)
{
    if (source->m_pSkeletonInstance != nullptr) {
        Skeleton_FreeInstance(target->m_pSkeletonInstance);
        target->m_pSkeletonInstance = Skeleton_CopyInstance(source->m_pSkeletonInstance);
    }
    Skeleton_FreeInstance(target->m_pMaskSkeletonInstance);
    target->m_pMaskSkeletonInstance =
        source->m_pMaskSkeletonInstance != nullptr ? Skeleton_CopyInstance(source->m_pMaskSkeletonInstance) : nullptr;
}

}  // namespace

// Target and source must be different instances: the first step clears the target's object
// pointer, and its variables are released before the source's are read.
void Instance_CopyFrom(CInstance* target, const CInstance* source, bool joinLists)
{
    // Has to run before m_pObject is replaced below, because the old object pointers tell which
    // lists the target must leave.
    Instance_LeaveObjectLists(target);
    target->i_lastImageNumber = -1.0f;
    CopyScalars(target, source);

    if ((source->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) {
        target->m_Instflags |= INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkDirty(target);
    } else {
        target->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    }
    std::copy(std::begin(source->i_bbox), std::end(source->i_bbox), std::begin(target->i_bbox));

    target->i_objectindex = source->i_objectindex;
    target->m_pObject = source->m_pObject;
    if (joinLists && target->m_pObject != nullptr) Object_AddInstance(target->m_pObject, target);
    std::copy(std::begin(source->timer), std::end(source->timer), std::begin(target->timer));

    CopyVariables(target, source);
    // Replaces the whole flag word, so a flag set on the target earlier survives only if the
    // source has it. A source that is solid, visible and in the collision tree gives a copy that
    // is solid and visible.
    target->m_Instflags = source->m_Instflags & ~kListMembershipFlags;
    CopyPath(target, source);
    target->m_pCreationCode = source->m_pCreationCode;
    target->m_pPreCreationCode = source->m_pPreCreationCode;
    CopySkeletons(target, source);
    // Only the id is recorded; nothing here places the copy on the layer.
    target->m_layerId = source->m_layerId;
}
