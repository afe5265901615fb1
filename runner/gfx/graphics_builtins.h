// The matrix, flush, gpu and light built-ins, registered together.
#pragma once

void Graphics_RegisterBuiltins();
