// The data-structure list a _list query appends its references to.
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/instance/collision/collision_queries.h"

void* CollisionList_FindUserList(int32_t listId) { return DsList_Get(listId); }

void CollisionList_AppendToUserList(void* context, const RValue* reference)
{
    static_cast<CDS_List*>(context)->Add(reference);
}
