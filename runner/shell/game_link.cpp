#include "runner/shell/game_link.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_container.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/variable_names.h"
#include "runner/gfx/frame_copy.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/script/variable_chunk.h"

int32_t g_GlobalVariableCount = 0;
int32_t g_InstanceVariableCount = 0;

namespace {

// Generation of everything made while the game data loads: old from the start.
constexpr int32_t kLoadGeneration = GC_NUM_GENERATIONS - 1;

void CreateGlobalObject()
{
    if (g_pGlobalObject != nullptr) return;
    const int32_t slots = std::max(g_GlobalVariableCount, g_InstanceVariableCount);
    g_pGlobalObject = OVObjectBase_Alloc(slots, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    g_pGlobalObject->m_pPrototype = JS_CreateObjectPrototype();
    g_pGlobalObject->m_pClassName = "Object";
    GCGeneration_Remember(&g_GCGenerations[kLoadGeneration], g_pGlobalObject);

    g_pPermanentRoots = new GCObjectContainer();
    OVObjectBase_SetMemberObject(g_pGlobalObject, "@@ObjectContainer@@", g_pPermanentRoots, 0);
}

}  // namespace

void GameLink_Bind(LinkGameCodeFunction linkGameCode)
{
    GameLink_Release();
    if (linkGameCode == nullptr) return;
    g_pLinkRecord = static_cast<OVCLinkRecord*>(MM_AllocClear(sizeof(OVCLinkRecord)));
    linkGameCode(g_pLinkRecord);
}

void GameLink_Release()
{
    MM_Free(g_pLinkRecord);
    g_pLinkRecord = nullptr;
}

void GameLink_BeforeChunks()
{
    FrameCopy_ForgetGameFunctions();
    const OVCLinkRecord* record = g_pLinkRecord;
    if (record == nullptr && g_pGlobalObject == nullptr) {
        g_GlobalVariableCount = g_VariableChunkCounts.instanceCount;
        g_InstanceVariableCount = g_VariableChunkCounts.instanceCount;
    }
    if (record != nullptr) {
        if (g_pGlobalObject == nullptr && record->globalVarCount > 0) g_GlobalVariableCount = record->globalVarCount;
        if (record->instanceVarCount > 0) {
            g_InstanceVariableCount = record->instanceVarCount;
            g_DefaultSlotCount = record->instanceVarCount;
        }
        Variable_InitNameTables(g_GlobalVariableCount, g_InstanceVariableCount);
        int32_t i = 0;
        for (; i < g_GlobalVariableCount && record->varNames[i] != nullptr; ++i) {
            OVCVarRow* row = record->varNames[i];
            row->id = Variable_ResolveName(row->name);
            Variable_AppendLocalName(row->name);
        }
        // The rows past the counted ones take the next named ids, in order, as
        // they would after the chunks; named here, before the prototypes and
        // the global object name members of their own, so that no runner name
        // takes an id the game's code keys its variables with.
        // A row naming a built-in variable gets its row after the chunks;
        // whatever id an earlier load left in it is dropped here, so that
        // no id of a game unloaded since survives into this one.
        for (; record->varNames[i] != nullptr; ++i) {
            OVCVarRow* row = record->varNames[i];
            row->id = Variable_FindBuiltin(row->name) < 0 ? Variable_InstanceIdByName(nullptr, row->name) : -1;
        }
    }

    for (int32_t g = 0; g < GC_NUM_GENERATIONS; ++g) g_GCGenerations[g].m_generation = g;
    GC_SetNewObjectGeneration(kLoadGeneration);
    JS_CreateObjectPrototype();
    CreateGlobalObject();
}

void GameLink_AfterChunks()
{
    OVCLinkRecord* record = g_pLinkRecord;
    if (record != nullptr) {
        Variable_InitGlobalNames(record->instanceVarCount);
        for (OVCVarRow** rows = record->varNames; rows != nullptr && *rows != nullptr; ++rows) {
            OVCVarRow* row = *rows;
            if (row->id >= VARIABLE_ID_NAMED_BASE)
                Variable_RecordNamedVariable(row->name, row->id);
            else
                row->id = Variable_GlobalIdByName(row->name);
        }
        for (OVCVarRow** rows = record->builtinRefs; rows != nullptr && *rows != nullptr; ++rows) {
            Builtin_Find((*rows)->name, &(*rows)->id);
            FrameCopy_NoteGameFunction((*rows)->name);
        }
        for (int32_t i = 0; i < record->scriptCount; ++i) {
            OVCScriptRow& script = record->scripts[i];
            int32_t id = -1;
            if (script.idRow != nullptr && Builtin_Find(script.name, &id) && id > 0) script.idRow->id = id;
        }
    }
    GC_SetNewObjectGeneration(0);
}
