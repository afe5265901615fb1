/*
 * Stores a layer's script and effect values and keeps the objects among them alive. The setters
 * funnel into one store routine, which creates a rooted proxy the first time an object is stored;
 * during collection the proxy marks the values through its layer pointer. Layers share one hidden
 * instance for running scripts, created on demand and released by clearing its global pointer.
 */
#include "runner/room/layer/layer_scripts.h"

#include "runner/core/gc/gc.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/script/argument_getters.h"

// Registers the object with the collector but does not root it; LayerScripts_Store does that right
// after construction.
Layer_GCProxy::Layer_GCProxy(CLayer* layer) : OVObjectBase(0, VALUE_UNSET), m_pLayer(layer)
{
    m_objectKind = OBJECT_KIND_CONTAINER;
    OVObjectBase_Register(this);
}

// When the base call returns false the layer's values are not visited. A detached proxy has no
// layer and marks only what the base does.
bool Layer_GCProxy::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pLayer != nullptr) {
        GC_MarkValue(&m_pLayer->beginScript, this);
        GC_MarkValue(&m_pLayer->endScript, this);
        GC_MarkValue(&m_pLayer->effect, this);
    }
    return true;
}

void Layer_GCProxy::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Like Free, but passes the caller's release list on when the variables are released.
void Layer_GCProxy::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void Layer_GCProxy_Detach(Layer_GCProxy* proxy)
{
    if (proxy == nullptr) return;
    // Cleared before the root is removed, so the proxy can no longer reach a layer that may be
    // reused. The proxy itself is not deleted here.
    proxy->m_pLayer = nullptr;
    GC_RemoveRoot(proxy);
}

namespace {

void LayerScripts_Store(CLayer* layer, RValue* slot, const RValue* value)
{
    // Numbers need no proxy: storing 5 in a new layer creates none. Once made, it stays and is
    // pushed as the context for every later store, numbers included; each push needs its pop.
    if (RValue_Kind(value) == VALUE_OBJECT && layer->proxy == nullptr) {
        layer->proxy = new Layer_GCProxy(layer);
        GC_AddRoot(layer->proxy);
    }
    if (layer->proxy != nullptr) GCContext_Push(layer->proxy);
    RValue_Assign(slot, value);
    if (layer->proxy != nullptr) GCContext_Pop(1);
}

// An object counts only if it is a method. Otherwise index 0 is a valid script and -1 means none.
bool LayerScripts_Has(const RValue* value)
{
    if (RValue_Kind(value) == VALUE_OBJECT)
        return value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_METHOD;
    return Arg_GetInt32(value, 0) >= 0;
}

// Numbers, methods and script references name a script.
bool LayerScripts_NamesScript(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    case VALUE_OBJECT: return Object_IsMethod(value->obj);
    case VALUE_REF: return RValue_RefType(value) == REFTYPE_SCRIPT;
    default: return false;
    }
}

// Reports a value that names no script; false then, and nothing is stored,
// also when the report returns (errors suppressed).
bool LayerScripts_Check(const RValue* value, const char* name)
{
    if (LayerScripts_NamesScript(value)) return true;
    Arg_CheckScriptRef(value, name);
    return false;
}

}  // namespace

void Layer_SetBeginScript(CLayer* layer, const RValue* value)
{
    if (layer == nullptr || value == nullptr) return;
    if (!LayerScripts_Check(value, "layer_script_begin")) return;
    LayerScripts_Store(layer, &layer->beginScript, value);
}

void Layer_SetEndScript(CLayer* layer, const RValue* value)
{
    if (layer == nullptr || value == nullptr) return;
    if (!LayerScripts_Check(value, "layer_script_end")) return;
    LayerScripts_Store(layer, &layer->endScript, value);
}

void Layer_SetEffect(CLayer* layer, const RValue* value)
{
    if (layer == nullptr || value == nullptr) return;
    // Unlike the script setters, no kind is refused here.
    LayerScripts_Store(layer, &layer->effect, value);
}

bool Layer_HasBeginScript(const CLayer* layer) { return layer != nullptr && LayerScripts_Has(&layer->beginScript); }
bool Layer_HasEndScript(const CLayer* layer) { return layer != nullptr && LayerScripts_Has(&layer->endScript); }

void Layer_EnsureScriptInstance(const CLayer* layer)
{
    // One instance serves all layers, so later calls leave the existing one alone.
    if (g_LayerScriptInstance != nullptr) return;
    if (!Layer_HasBeginScript(layer) && !Layer_HasEndScript(layer)) return;
    g_LayerScriptInstance = new CInstance(0.0f, 0.0f, 0, g_InternalObjectIndex, false);
}

CInstance* Layer_GetScriptInstance() { return static_cast<CInstance*>(g_LayerScriptInstance); }

// The collector frees it once it is no longer a root.
void Layer_DropScriptInstance() { g_LayerScriptInstance = nullptr; }
