// The layer side of room drawing: the layer hooks (effect methods, shader,
// begin and end scripts) and the drawing of elements by kind.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;
class CLayer;
struct CLayerBackgroundElement;
struct CLayerElementBase;

// The instance whose Draw event runs inside the layer walk; null outside one.
extern CInstance* g_pDrawingInstance;

// A layer's begin or end script with event_object naming the layer: a
// method runs with the cameras' script runner as self, a script index with
// the layer-script instance (made when missing); -1 runs nothing.
void Layer_RunScript(int32_t layerId, const RValue* script, int32_t type, int32_t subtype);
// "layer_begin" or "layer_end" of an effect, with the id of the layer it belongs to.
void Layer_CallEffectMethod(int32_t layerId, const RValue* effect, const char* method, int32_t type, int32_t subtype);
// shader_set for an id other than -1; an id that names no shader is skipped.
void Layer_SetShader(int32_t shader);
void Layer_ResetShader();
void Layer_DrawBackground(const float rect[4], CLayer* layer, CLayerBackgroundElement* element);
// Any element but an instance, by its kind.
void LayerDraw_Element(const float rect[4], CLayer* layer, CLayerElementBase* element);
// An instance element's instance: its Draw event, or else its sprite.
void LayerDraw_Instance(CInstance* instance);
// An instance drawn as the walk draws one (its Draw event, else its sprite),
// whoever drives it: a sequence draws the instances it controls with this.
void LayerDraw_InstanceItself(CInstance* instance);
// Forgets the instances the last layer walk met (kept to fetch ahead in the next).
void LayerDraw_ClearTrail();
