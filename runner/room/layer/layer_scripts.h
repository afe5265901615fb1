// The values a layer holds for scripts (its begin and end scripts and its
// effect), the collectable proxy that keeps such values alive, and the hidden
// instance in whose name layer scripts run.
#pragma once

#include "runner/core/object/object_base.h"
#include "runner/core/value/value.h"

class CLayer;
class CInstance;

// A layer is no collectable object; once a method or effect object is stored
// in it, this permanent root marks the layer's three values for it.
class Layer_GCProxy : public OVObjectBase {
public:
    explicit Layer_GCProxy(CLayer* layer);

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    CLayer* m_pLayer;
};

// Unhooks the proxy from its layer and leaves it to the collector.
void Layer_GCProxy_Detach(Layer_GCProxy* proxy);

// The begin and end scripts accept numbers, methods and script references
// (anything else is a runtime error and the old value stays).
void Layer_SetBeginScript(CLayer* layer, const RValue* value);
void Layer_SetEndScript(CLayer* layer, const RValue* value);
void Layer_SetEffect(CLayer* layer, const RValue* value);
bool Layer_HasBeginScript(const CLayer* layer);
bool Layer_HasEndScript(const CLayer* layer);

// Makes the layer-script instance when the layer has a script and none exists.
void Layer_EnsureScriptInstance(const CLayer* layer);
// The layer-script instance, or null.
CInstance* Layer_GetScriptInstance();
// Leaves the layer-script instance to the collector.
void Layer_DropScriptInstance();
