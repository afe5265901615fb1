// Records of the shapes for the recording form of drawing.
#include <utility>

#include "runner/draw/shape/shapes_internal.h"

void Shape_Record(DrawRecordKind kind, std::initializer_list<float> p, std::initializer_list<uint32_t> packed,
                  bool outline)
{
    DrawRecord record;
    record.kind = kind;
    int32_t i = 0;
    for (float value : p) record.p[i++] = value;
    i = 0;
    // The top byte is dropped, so 0x800000FF is stored as 0x0000FF; the record's opacity comes
    // from the current draw alpha instead.
    for (uint32_t colour : packed) record.colour[i++] = colour & 0xFFFFFFu;
    record.alpha = GR_Draw_GetAlpha();
    record.outline = outline;
    DrawRecord_Add(std::move(record));
}
