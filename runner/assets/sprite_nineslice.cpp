// Nine-slice settings as a sprite takes them: the tile modes, and the link
// between a sprite and its settings object. The object belongs to the
// collector; while the sprite holds it, the sprite's proxy (a permanent root)
// marks it, so scripts may drop their references without losing it.
#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"

// The collector-visible stand-in for a sprite that holds nine-slice settings.
class Sprite_GCProxy : public OVObjectBase {
public:
    explicit Sprite_GCProxy(CSprite* sprite) : OVObjectBase(0, VALUE_UNSET), spriteRef(sprite)
    {
        m_objectKind = OBJECT_KIND_CONTAINER;
        OVObjectBase_Register(this);
    }

    // Only a collector that frees everything (shut-down) ends a proxy whose
    // sprite still holds it; the settings go with it.
    ~Sprite_GCProxy() override
    {
        if (spriteRef == nullptr) return;
        spriteRef->gcProxy = nullptr;
        spriteRef->nineSlice = nullptr;
    }
    Sprite_GCProxy(const Sprite_GCProxy&) = delete;
    Sprite_GCProxy& operator=(const Sprite_GCProxy&) = delete;

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override
    {
        if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
        if (spriteRef != nullptr && spriteRef->nineSlice != nullptr) GC_GreyObject(spriteRef->nineSlice, false, this);
        return true;
    }
    void Free(bool keepMap) override
    {
        OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
        delete this;
    }
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override
    {
        OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
        delete this;
    }

    CSprite* spriteRef;
};

void NineSlice_SetTileModes(int32_t modes[5], const int32_t values[5])
{
    for (int32_t i = 0; i < 5; ++i) {
        int32_t mode = values[i];
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDDEN) {
            g_DebugConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
            mode = NINESLICE_STRETCH;
        }
        modes[i] = mode;
    }
}

CNineSliceData* NineSlice_Copy(const CNineSliceData* source)
{
    auto* copy = new CNineSliceData();
    copy->left = source->left;
    copy->top = source->top;
    copy->right = source->right;
    copy->bottom = source->bottom;
    copy->enabled = source->enabled;
    for (int32_t i = 0; i < 5; ++i) copy->tilemode[i] = source->tilemode[i];
    copy->geometryDirty = true;
    return copy;
}

void CSprite::SetNineSlice(CNineSliceData* data)
{
    if (!g_GCOn) {
        // Without the collector the sprite is the only keeper.
        if (nineSlice != nullptr && nineSlice != data) nineSlice->Free(false);
        nineSlice = data;
        return;
    }
    nineSlice = data;
    if (data != nullptr) {
        if (gcProxy == nullptr) {
            gcProxy = new Sprite_GCProxy(this);
            GC_AddRoot(gcProxy);
        }
        GC_WriteBarrier(gcProxy, data);
    } else if (gcProxy != nullptr) {
        gcProxy->spriteRef = nullptr;
        GC_RemoveRoot(gcProxy);
        gcProxy = nullptr;
    }
}

void CSprite::DropNineSlice()
{
    if (gcProxy != nullptr) {
        gcProxy->spriteRef = nullptr;
        GC_RemoveRoot(gcProxy);
        gcProxy = nullptr;
    }
    if (!g_GCOn && nineSlice != nullptr) nineSlice->Free(false);
    nineSlice = nullptr;
}
