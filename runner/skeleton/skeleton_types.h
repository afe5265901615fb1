// The skeletal runtime's small shared types: colours, blend and transform
// modes, attachment kinds, and the hooks through which the runner gives atlas
// pages their textures.
#pragma once

#include <cstdint>

struct SkelColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    void Set(float red, float green, float blue, float alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
};

enum SkelBlendMode : int32_t {
    SKEL_BLEND_NORMAL = 0,
    SKEL_BLEND_ADDITIVE = 1,
    SKEL_BLEND_MULTIPLY = 2,
    SKEL_BLEND_SCREEN = 3,
};

// What a bone takes over from its parent's world transform.
enum SkelTransformMode : int32_t {
    SKEL_TRANSFORM_NORMAL = 0,
    SKEL_TRANSFORM_ONLY_TRANSLATION = 1,
    SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION = 2,
    SKEL_TRANSFORM_NO_SCALE = 3,
    SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION = 4,
};

enum SkelAttachmentKind : int32_t {
    SKEL_ATTACHMENT_REGION = 0,
    SKEL_ATTACHMENT_BOUNDING_BOX = 1,
    SKEL_ATTACHMENT_MESH = 2,
    SKEL_ATTACHMENT_PATH = 4,  // a path for path constraints; never drawn
    SKEL_ATTACHMENT_CLIPPING = 6,
};

struct SkelAtlasPage;

// The runner's side of atlas pages: a page's texture is made when the atlas
// reads the page and released when the atlas is disposed. Null hooks leave
// pages without textures.
struct SkelPageHooks {
    void (*createTexture)(SkelAtlasPage* page, const char* path) = nullptr;
    void (*disposeTexture)(SkelAtlasPage* page) = nullptr;
};
extern SkelPageHooks g_SkelPageHooks;

// The y axis points down in world space (the runner's rooms) when set.
extern bool g_SkelYDown;

constexpr float kSkelDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kSkelRadDeg = 180.0f / 3.14159265358979323846f;
