// Device textures in tests: textures freed when the test ends, and a
// texture's level 0 read back from the device.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gfx/texture/texture.h"
#include "tests/support/gfx_test_support.h"

class TextureTest : public GraphicsTest {
protected:
    // Frees the texture with the test, before the device goes.
    Texture* Own(Texture* texture)
    {
        m_owned.push_back(texture);
        return texture;
    }

    void TearDown() override
    {
        for (Texture* texture : m_owned) Graphics::FreeTexture(texture);
        m_owned.clear();
        GraphicsTest::TearDown();
    }

    // The device texture's pixels, rows from the top, tightly packed.
    static std::vector<uint8_t> ReadBack(Texture* texture, size_t bytes)
    {
        std::vector<uint8_t> out(bytes, 0xCD);
        if (texture->resources == nullptr) return {};
        const TextureDesc& desc = texture->resources->desc;
        const RenderResult result =
            GR_D3D_Device->ReadPixels(texture->resources->texture, 0, 0, desc.width, desc.height, out.data(), 0);
        if (result != RENDER_OK) return {};
        return out;
    }

private:
    std::vector<Texture*> m_owned;
};
