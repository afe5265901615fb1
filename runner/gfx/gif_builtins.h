// The GIF built-ins: gif_open, gif_add_surface (a surface as the next frame),
// gif_save and gif_save_buffer, over the writer in runner/image/gif_writer.h.
#pragma once

void GifWriter_RegisterBuiltins();
