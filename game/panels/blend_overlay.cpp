// The blend overlay `GpuFriendlyDraw`: after the frame's ordinary drawing it
// adds a faint glow over every highlighted panel, all highlights in one pass,
// so the blend mode changes at most twice a frame however many there are.
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

namespace {

constexpr double kGlow = 0x191919;  // 25 on each channel, added
constexpr double kBlendNormal = 0, kBlendAdd = 1;

void BlendMode(CInstance* self, CInstance* other, double mode)
{
    Value chosen(mode), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_gpu_set_blendmode, chosen);
}

}  // namespace

void qwl_Object_GpuFriendlyDraw_Create_0(CInstance* self, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_GpuFriendlyDraw_Create_0");
    SetBuiltinNumber(self, row_depth, -600);
}

void qwl_Object_GpuFriendlyDraw_Draw_73(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_GpuFriendlyDraw_Draw_73");
    Value highlights = ObjectTarget(OBJ_COMPONENT_HIGHLIGHT), exists;
    qwl::CallBuiltin(self, other, exists.get(), ref_instance_exists, highlights);
    const bool any = Truth(exists);
    if (any) BlendMode(self, other, kBlendAdd);
    CInstance* highlight = self;
    CInstance* outer = other;
    qwl::WithLoop with(highlight, outer, *highlights.get());
    if (with.Runs()) do {
            const double x = BuiltinNumber(highlight, row_x), y = BuiltinNumber(highlight, row_y);
            SetAlpha(Own(highlight, row_alpha));
            SetColour(kGlow);
            Rect(x, y, x + Own(highlight, row_width), y + Own(highlight, row_height));
        } while (with.Next());
    if (any) {
        SetAlpha(1);
        BlendMode(self, other, kBlendNormal);
    }
}

}  // namespace game
