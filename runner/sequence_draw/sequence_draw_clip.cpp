// What sequences draw through the stencil: clip masks, whose subject shows
// only where the mask drew (and, nested, where every enclosing mask drew
// too), and texts laid out in a frame they overflow, clipped to it. Each
// level of clipping counts one up in the stencil: a mask lifts the pixels of
// the level below it, the subject draws where they stand at its level, and
// the mask drawn again lowers them back.
#include <algorithm>
#include <cstdint>

#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence_draw/sequence_draw.h"
#include "runner/sequence_draw/sequence_draw_internal.h"

namespace {

// Render-state values (the device layer's numbering).
constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;

// Levels of clipping open: the stencil value inside all of them.
int32_t s_level = 0;

void Set(int32_t id, uint32_t value) { g_RenderStateManager.SetRenderState(id, value); }

// The states saved when the first clip opened.
void SetSaved(int32_t id) { Set(id, g_RenderStateManager.PeekPrevState(id)); }

// Marks what follows into the stencil: where it stands at the current level
// it moves one up (or down), nothing shows, and clear pixels mark nothing.
void MarkStates(uint32_t operation, int32_t reference)
{
    Set(RS_ALPHATESTENABLE, 1);
    Set(RS_ALPHATESTREF, 0);
    Set(RS_ALPHATESTFUNC, kCompareGreater);
    Set(RS_STENCILENABLE, 1);
    Set(RS_STENCILFUNC, kCompareEqual);
    Set(RS_COLORWRITEENABLE, 0);
    Set(RS_ZWRITEENABLE, 0);
    Set(RS_STENCILREF, static_cast<uint32_t>(reference));
    Set(RS_STENCILPASS, operation);
}

// What follows shows where the stencil holds the level, drawn as it would be.
void ShowStates(int32_t level)
{
    Set(RS_STENCILENABLE, 1);
    Set(RS_STENCILFUNC, kCompareEqual);
    Set(RS_STENCILREF, static_cast<uint32_t>(level));
    Set(RS_STENCILPASS, kStencilKeep);
    for (int32_t id : {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHATESTREF, RS_ALPHATESTFUNC})
        SetSaved(id);
}

// Runs draw inside a new level whose shape mark draws: the level is opened,
// content draws, and the shape is taken out again.
template <typename Mark, typename Content>
void Clipped(Mark&& mark, Content&& content)
{
    if (s_level == 0) g_RenderStateManager.PushStates();
    const int32_t below = s_level;
    MarkStates(kStencilIncrement, below);
    mark();
    s_level = below + 1;
    ShowStates(s_level);
    content();
    MarkStates(kStencilDecrement, s_level);
    mark();
    s_level = below;
    if (below == 0)
        g_RenderStateManager.PopStates(false);
    else
        ShowStates(below);
}

// The sub-track of a kind among a clip mask's, with its node.
CSequenceBaseTrack* FindPart(CSequenceBaseTrack* track, TrackEvalNode* node, int32_t kind, TrackEvalNode** partNode)
{
    TrackEvalNode* child = node->m_pFirstChild;
    for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext) {
        const bool parameter = (sub->m_type >= TRACK_REAL && sub->m_type <= TRACK_STRING) || sub->m_type == TRACK_AUDIO_EFFECT;
        if (parameter || !SequenceTrack_IsEnabled(sub)) continue;
        if (child == nullptr) return nullptr;
        if (sub->m_type == kind) {
            *partNode = child;
            return sub;
        }
        child = child->m_pNext;
    }
    return nullptr;
}

// The frame's rectangle, (0, 0) to (width + 1, height + 1), drawn plain.
void FrameRectangle(float width, float height)
{
    auto* v = static_cast<VertexColour*>(
        Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6));
    const float z = g_GR_Depth;
    const VertexColour corners[4] = {{0, 0, z, 0xFFFFFFFFu},
                                     {width + 1.0f, 0, z, 0xFFFFFFFFu},
                                     {0, height + 1.0f, z, 0xFFFFFFFFu},
                                     {width + 1.0f, height + 1.0f, z, 0xFFFFFFFFu}};
    const int32_t order[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t i = 0; i < 6; ++i) v[i] = corners[order[i]];
}

constexpr bool Has(uint64_t mask, int32_t parameter) { return (mask & (uint64_t{1} << parameter)) != 0; }

// A frame size in whole pixels: none below 0, the largest below 2^31 at
// most, and 0 for one that is no number (game code can set any value).
int32_t FramePixels(float size) { return size > 0.0f ? static_cast<int32_t>(std::min(size, 2147483520.0f)) : 0; }

// A spacing as the layout's whole-pixel widths can take it: 0 for one that
// is no number, and at most 10000 pixels either way.
float LayoutSpacing(float spacing) { return spacing == spacing ? std::clamp(spacing, -10000.0f, 10000.0f) : 0.0f; }

}  // namespace

int32_t SequenceDraw_ClipLevel() { return s_level; }

void SeqTrack_DrawClipMask(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                           float previousHead, float direction, CSequence* sequence)
{
    TrackEvalNode* maskNode = nullptr;
    TrackEvalNode* subjectNode = nullptr;
    CSequenceBaseTrack* mask = FindPart(track, node, TRACK_CLIPMASK_MASK, &maskNode);
    CSequenceBaseTrack* subject = FindPart(track, node, TRACK_CLIPMASK_SUBJECT, &subjectNode);
    if (mask == nullptr || subject == nullptr) return;
    const auto drawPart = [&](CSequenceBaseTrack* part, TrackEvalNode* partNode) {
        SequencePath_Push(part);
        Sequence_DrawTrackList(element, partNode->m_pFirstChild, head, previousHead, direction, part->m_pFirstSubTrack,
                               sequence);
        SequencePath_Pop();
    };
    Clipped([&] { drawPart(mask, maskNode); }, [&] { drawPart(subject, subjectNode); });
}

void SeqTrack_DrawText(CLayerSequenceElement* element, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                       CSequence* sequence)
{
    IKeyframeStore* store = track->ResolveKeyframeStore();
    const auto* key = static_cast<CTextTrackKey*>(
        TrackKey_FirstChannelEntry(KeyframeStore_Key(store, KeyframeStore_FindKeyAt(store, head, sequence->m_length))));
    if (key == nullptr || key->m_text == nullptr) return;
    const TrackEvalValues& values = node->m_values;
    const uint64_t set = values.setMask;
    const float frameWidth = Has(set, 20) ? values.frameSizeX : -1.0f;
    const float frameHeight = Has(set, 20) ? values.frameSizeY : -1.0f;
    TextLayoutRequest request;
    request.frameWidth = FramePixels(frameWidth);
    request.frameHeight = FramePixels(frameHeight);
    request.alignment = key->m_alignment;
    request.wrap = key->m_wrap != 0;
    request.characterSpacing = Has(set, 21) ? LayoutSpacing(values.characterSpacing) : 0.0f;
    request.lineSpacing = Has(set, 22) ? LayoutSpacing(values.lineSpacing) : 0.0f;
    request.paragraphSpacing = Has(set, 23) ? LayoutSpacing(values.paragraphSpacing) : 0.0f;

    const int32_t font = GR_Text_GetFont();
    const auto colour = static_cast<uint32_t>(GR_Draw_GetColour());
    const float alpha = GR_Draw_GetAlpha();
    float textAlpha = 1.0f;
    GR_Text_SetFont(key->m_fontIndex);
    GR_Draw_SetColour(SequenceDraw_Colour(element, values, &textAlpha));
    GR_Draw_SetAlpha(textAlpha);
    static TextLineList lines;
    float widest = 0.0f;
    float height = 0.0f;
    GR_Text_Layout(key->m_text, &lines, request, &widest, &height);
    // Text within 2 pixels of its frame is not worth a clip.
    const bool clip = request.wrap && frameWidth >= 0.0f && frameHeight >= 0.0f &&
                      (widest > frameWidth + 2.0f || height > frameHeight + 2.0f);
    const auto draw = [&] { GR_Text_DrawLaidOut(0.0f, 0.0f, &lines, request.characterSpacing, nullptr); };
    if (clip)
        Clipped([&] { FrameRectangle(frameWidth, frameHeight); }, draw);
    else
        draw();
    GR_Text_SetFont(font);
    GR_Draw_SetColour(colour);
    GR_Draw_SetAlpha(alpha);
}
