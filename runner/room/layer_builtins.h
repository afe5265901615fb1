// Registration of the layer, element, tileset, tilemap and tile built-ins.
#pragma once

#include <cstdint>
#include <span>

#include "runner/shell/function_lists.h"

// Registers them in their table order; called once by the built-in
// registration of start-up.
void Layer_RegisterBuiltins();
// The rows Layer_RegisterBuiltins enters itself, by family in its order:
// 0 layers, 1 background elements, 2 sprite elements, 3 instance activation,
// 4 legacy tiles, 5 layer_instance_get_instance, 6 sequences. The tilemap
// rows come between 3 and 4.
std::span<const FunctionListRow> Layer_BuiltinRows(int32_t family);
