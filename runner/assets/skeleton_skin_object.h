// CSkeletonSkin: a skin game code builds at run time from a skeleton's named
// skins, held as an object value. While any skeleton record shows it, it is
// one of the collector's permanent roots.
#pragma once

#include <cstdint>
#include <memory>

#include "runner/core/object/object_base.h"

class SkelSkin;

class CSkeletonSkin : public OVObjectBase {
public:
    // Takes the runtime skin; `owned` disposes it with the object.
    CSkeletonSkin(SkelSkin* skin, bool owned);
    ~CSkeletonSkin() override;

    void PreFree() override;

    // A record starts or stops showing it.
    void AddUser();
    void Release();

    SkelSkin* skin = nullptr;
    int32_t owned = 0;
    int32_t refCount = 0;
};
