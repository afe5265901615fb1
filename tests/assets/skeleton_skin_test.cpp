// What a skeleton record shows: skins built at run time, custom attachments
// from sprite frames, slot colours; and its turned bounds and collisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_skin_object.h"
#include "runner/core/console.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_attachment.h"
#include "tests/assets/skeleton_record_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace {

using skeleton_record::GameSpeed;
using skeleton_record::SkeletonSpriteFixture;

class SkeletonSkinTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_debug;
        m_savedError = g_ErrorConsole;
        // Warnings and refusals go to different consoles; capturing both lets a test show that a
        // message went to the right one.
        g_ErrorConsole = &m_error;
        m_record = m_fixture.Record();
        ASSERT_NE(m_record, nullptr);
    }
    void TearDown() override
    {
        g_DebugConsole = m_saved;
        g_ErrorConsole = m_savedError;
    }
    // The slot must exist and show a region attachment, since neither is checked here. Tests use
    // it for "hand", whose attachments in this data are regions.
    const SkelRegionAttachment* Shown(const char* slot) const
    {
        return static_cast<const SkelRegionAttachment*>(m_record->skeleton->FindSlot(slot)->GetAttachment());
    }
    GameSpeed m_speed{30.0};
    SkeletonSpriteFixture m_fixture;
    // Declared after the sprite it was made from, so it is destroyed first.
    std::unique_ptr<CSkeletonInstance> m_record;
    test_support::CapturingConsole m_debug;
    test_support::CapturingConsole m_error;
    tagIConsole* m_saved = nullptr;
    tagIConsole* m_savedError = nullptr;
};

TEST_F(SkeletonSkinTest, OfTwoSkinsHoldingTheSameSlotAndNameTheLaterWins)
{
    // A name the skeleton lacks is reported and passed over; the skins before and after it still
    // go in, in the order of the list.
    CSkeletonSkin* redLast = m_record->CreateSkin("mix", {"default", "missing", "red"});
    EXPECT_NE(m_debug.text.find("Skin missing not found in skeleton\n"), std::string::npos);
    m_record->SetCustomSkin(redLast);
    // The record holds one reference while it shows the skin.
    EXPECT_EQ(redLast->refCount, 1);
    EXPECT_STREQ(m_record->GetSkinName(), "mix");
    // The x offset tells which skin supplied the attachment: "hand" lies at 12 in "red" and at 10
    // in "default".
    EXPECT_FLOAT_EQ(Shown("hand")->x, 12.0f);

    CSkeletonSkin* defaultLast = m_record->CreateSkin("mix2", {"red", "default"});
    m_record->SetCustomSkin(defaultLast);
    EXPECT_EQ(redLast->refCount, 0) << "the old one is let go";
    EXPECT_FLOAT_EQ(Shown("hand")->x, 10.0f);
    // Going back to a skin of the data releases the custom one and clears customSkin, so its count
    // is 0 and the test may free it.
    m_record->SetSkin("red");
    EXPECT_EQ(defaultLast->refCount, 0);
    EXPECT_EQ(m_record->customSkin, nullptr);
    // The collector owns them from here; free them as it would.
    redLast->Free(false);
    defaultLast->Free(false);
}

TEST_F(SkeletonSkinTest, SettingTheSkinAlreadyShownKeepsThePoseWhileANewOneResetsTheSlots)
{
    // A null attachment name empties the slot. That makes a visible mark: it survives if the skin
    // call leaves the slots alone and is gone if they are reset.
    m_record->SetAttachment("hand", nullptr, false);
    m_record->SetSkin("default");
    EXPECT_STREQ(m_record->GetAttachment("hand"), "") << "kept";
    m_record->SetSkin("red");
    EXPECT_STREQ(m_record->GetAttachment("hand"), "hand") << "set to the setup pose";
    // A skin the data lacks: the skin stays, the slots still go back to the setup pose.
    m_record->SetAttachment("hand", nullptr, false);
    // This differs from the call with the current skin: the name is unknown, so "red" stays, but
    // the emptied slot is filled again.
    m_record->SetSkin("nothing");
    EXPECT_STREQ(m_record->GetSkinName(), "red");
    EXPECT_STREQ(m_record->GetAttachment("hand"), "hand");
}

TEST_F(SkeletonSkinTest, SlotColoursPackAsBlueGreenRedUnderOpaqueAlpha)
{
    EXPECT_EQ(m_record->GetSlotColour("box"), 0xFFFFFFFFu);
    // Red is the lowest byte: ff8000 has red FF, green 80 and blue 00, which packs to 0080FF, with
    // FF on top for alpha.
    EXPECT_EQ(m_record->GetSlotColour("hand"), 0xFF0080FFu) << "ff8000 from the data";
    // By the same packing 0x0000FF is pure red, and the value read back gains the opaque alpha
    // byte.
    m_record->SetSlotColour("box", 0x0000FF);
    EXPECT_EQ(m_record->GetSlotColour("box"), 0xFF0000FFu);
    // Alpha is limited to 1, so 1.5 is stored as 1.
    m_record->SetSlotAlpha("box", 1.5f);
    EXPECT_FLOAT_EQ(m_record->GetSlotAlpha("box"), 1.0f);
    // An unknown slot answers as an untouched one does, opaque white with alpha 1.
    EXPECT_EQ(m_record->GetSlotColour("none"), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m_record->GetSlotAlpha("none"), 1.0f);
}

TEST_F(SkeletonSkinTest, AttachmentsAreSoughtInTheSkinsThenAmongCustomOnes)
{
    // The last argument says whether an attachment of the same name may be replaced; nothing has
    // this name yet.
    m_record->AddCustomAttachment("patch", "page", -1, 8, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, false);
    EXPECT_TRUE(m_record->FindAttachment("hand", "blade", false));
    EXPECT_FALSE(m_record->FindAttachment("hand", "blade", true)) << "custom only";
    // Custom attachments belong to no slot, so the slot name may be null when only they are
    // searched.
    EXPECT_TRUE(m_record->FindAttachment(nullptr, "patch", true));
    m_record->SetAttachment("box", "patch", true);
    EXPECT_STREQ(m_record->GetAttachment("box"), "patch");
    m_record->SetAttachment("box", "nowhere", false);
    EXPECT_STREQ(m_record->GetAttachment("box"), "patch") << "nothing found keeps what it showed";
    // Removal also empties the slots that show the attachment; a slot left alone would point at
    // something already gone. The second call finds nothing and answers false.
    EXPECT_TRUE(m_record->RemoveCustomAttachment("patch"));
    EXPECT_STREQ(m_record->GetAttachment("box"), "");
    EXPECT_FALSE(m_record->RemoveCustomAttachment("patch"));
}

TEST_F(SkeletonSkinTest, ReplacingAShownCustomAttachmentShowsTheNewOneAtOnceAndADuplicateIsRefused)
{
    m_record->AddCustomAttachment("patch", "page", -1, 8, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, false);
    m_record->SetAttachment("hand", "patch", true);
    // Replacing keeps the list at one entry and moves the slot over to the new attachment. The
    // pointer comparison below proves that the slot does not hold on to the old one.
    m_record->AddCustomAttachment("patch", "page", -1, 16, 2, 0, 0, 1, 1, 3, 0, 1, 1, 0, {1, 1, 1, 1}, true);
    ASSERT_EQ(m_record->custom.size(), 1u);
    EXPECT_EQ(Shown("hand"), m_record->custom[0]->attachment.get());
    EXPECT_FLOAT_EQ(Shown("hand")->width, 16.0f);

    // Without the replace flag the name is taken, so the 1 x 1 version is not made and the 16 wide
    // one stays in the slot.
    m_record->AddCustomAttachment("patch", "page", -1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, false);
    EXPECT_EQ(m_record->custom.size(), 1u);
    EXPECT_FLOAT_EQ(Shown("hand")->width, 16.0f) << "the duplicate makes nothing";
}

TEST_F(SkeletonSkinTest, ASpriteWithoutFramesIsRefusedOnTheErrorConsole)
{
    CSprite bitmap;
    bitmap.name = "empty";
    m_record->AddSpriteAttachment("gem", &bitmap, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f, false);
    // The name is a string literal, so it is taken off before the sprite is destroyed.
    bitmap.name = nullptr;
    // The whole text is compared, so a second message would fail the test, as would a warning on
    // the debug console.
    EXPECT_EQ(m_error.text, "ERROR: Sprite 'empty' is not valid for use as an attachment\n");
    EXPECT_EQ(m_debug.text, "");
    EXPECT_TRUE(m_record->custom.empty());
}

TEST_F(SkeletonSkinTest, ATrimmedSpriteFrameWarnsAndMapsOnlyItsStoredRectangle)
{
    const std::vector<uint8_t> pixels(100 * 50 * 4, 0xFF);
    const int32_t texture = GR_Texture_Create(100, 50, 6, pixels.data(), static_cast<int32_t>(pixels.size()));
    ASSERT_NE(GR_Texture_GetPage(texture), nullptr);
    // A 20 x 10 frame stored as 10 x 5 at (30, 20), 4 and 2 in from its corner.
    TexturePageEntry entry{30, 20, 10, 5, 4, 2, 10, 5, 20, 10, static_cast<int16_t>(texture)};
    TexturePageEntry* entries[] = {&entry};
    CSprite bitmap;
    bitmap.frameCount = 1;
    bitmap.frameEntries = entries;
    bitmap.name = "gem";
    // Frame 3 is asked of a sprite with one frame and still uses that frame's entry. The origin is
    // (8, 6); less the trim of (4, 2) it gives the (4, 4) checked below.
    m_record->AddSpriteAttachment("gem", &bitmap, 3, 8, 6, 1, 1, 0, 0x0000FF, 0.5f, false);
    // The entry array lives on this test's stack, so the sprite must not keep it when it is
    // destroyed.
    bitmap.frameEntries = nullptr;
    bitmap.name = nullptr;
    EXPECT_NE(m_debug.text.find("WARNING: Sprite 'gem' is cropped, sprites used by Spine must be uncropped\n"),
              std::string::npos);
    ASSERT_EQ(m_record->custom.size(), 1u);
    const SkelAtlasRegion& region = *m_record->custom[0]->region;
    // Texture coordinates are the stored rectangle over the 100 x 50 page: 30/100 and 20/50 for
    // one corner, 40/100 and 25/50 for the other.
    EXPECT_FLOAT_EQ(region.u, 0.3f);
    EXPECT_FLOAT_EQ(region.v, 0.4f);
    EXPECT_FLOAT_EQ(region.u2, 0.4f);
    EXPECT_FLOAT_EQ(region.v2, 0.5f);
    const SkelRegionAttachment& made = *m_record->custom[0]->attachment;
    EXPECT_FLOAT_EQ(made.x, 4.0f) << "origin less the trim offset";
    EXPECT_FLOAT_EQ(made.y, 4.0f);
    EXPECT_FLOAT_EQ(made.color.r, 1.0f);
    EXPECT_FLOAT_EQ(made.color.b, 0.0f);
    EXPECT_FLOAT_EQ(made.color.a, 0.5f);
    EXPECT_EQ(m_record->custom[0]->record.texture, texture);
    // The test created the texture and gives it back itself.
    GR_Texture_Release(texture);
}

TEST_F(SkeletonSkinTest, TheBoundsTurnAboutTheSkeletonsOriginAndTheCollisionsTestThem)
{
    float flat[4], turned[4];
    m_record->Update(0, 100, 100, 1, 1, 0, nullptr, nullptr);
    // The four values are left, top, right and bottom, taken unturned as the measure for the
    // turned box and for the collisions.
    ASSERT_TRUE(m_record->GetMinMax(flat));
    EXPECT_EQ(m_record->GetNumBounds(), 1);
    m_record->Update(0, 100, 100, 1, 1, 90, nullptr, nullptr);
    ASSERT_TRUE(m_record->GetMinMax(turned));
    // Turned by 90 degrees (counter-clockwise on screen) about (100, 100).
    EXPECT_NEAR(turned[0], 100 + (flat[1] - 100), 1e-3f);
    // A point (x, y) goes to (100 + (y - 100), 100 - (x - 100)), so (110, 100) goes to (100, 90).
    // The old bottom therefore becomes the right side, and the old right side becomes the top.
    EXPECT_NEAR(turned[2], 100 + (flat[3] - 100), 1e-3f);
    EXPECT_NEAR(turned[1], 100 - (flat[2] - 100), 1e-3f);
    EXPECT_NEAR(turned[3], 100 - (flat[0] - 100), 1e-3f);

    std::string name;
    int32_t count = 0;
    std::vector<float> vertices;
    EXPECT_TRUE(m_record->GetBounds(0, &name, &count, &vertices));
    EXPECT_EQ(name, "hitbox");
    // The L shape has six corners.
    EXPECT_EQ(count, 6);
    // There is one bounding box, so 0 is the sole valid index; -1 and 1 lie just outside.
    EXPECT_FALSE(m_record->GetBounds(-1, &name, &count, &vertices));
    EXPECT_FALSE(m_record->GetBounds(1, &name, &count, &vertices));

    // The L shape in the data: the corner cell inside, the notch outside.
    const float box[4] = {0, 0, 0, 0};
    // The placement carries its own position, scale and angle. Its angle is 0 although the last
    // Update used 90, so the tests below measure against the flat box.
    const SpritePlacement at{0, box, 100, 100, 1, 1, 0};
    const float inX = flat[0] + 1, inY = (flat[1] + flat[3]) / 2;
    EXPECT_TRUE(m_record->CollisionPoint(at, inX, inY));
    // The two points are the right-hand corners, one pixel in. The check asks that at least one of
    // them misses and does not say which.
    EXPECT_FALSE(m_record->CollisionPoint(at, flat[2] - 1, flat[1] + 1) &&
                 m_record->CollisionPoint(at, flat[2] - 1, flat[3] - 1))
        << "one corner of the box lies in the notch";
    EXPECT_TRUE(m_record->CollisionLine(at, flat[0] - 5, inY, flat[0] + 5, inY));
    // Ends 10 short of the left side, where the line before it ran across that side.
    EXPECT_FALSE(m_record->CollisionLine(at, flat[0] - 20, inY, flat[0] - 10, inY));
    EXPECT_TRUE(m_record->CollisionRectangle(at, flat[0] - 2, flat[1] - 2, flat[2] + 2, flat[3] + 2));
    EXPECT_TRUE(m_record->CollisionEllipse(at, flat[0] - 2, flat[1] - 2, flat[2] + 2, flat[3] + 2));
    EXPECT_FALSE(m_record->CollisionEllipse(at, flat[2] + 10, flat[3] + 10, flat[2] + 20, flat[3] + 20));
    auto other = m_fixture.Record();
    // An offset of (3, 1) leaves the two shapes overlapping; 300 in both directions puts them well
    // apart.
    const SpritePlacement near{0, box, 103, 101, 1, 1, 0}, far{0, box, 400, 400, 1, 1, 0};
    EXPECT_TRUE(m_record->CollisionSkeleton(at, other.get(), near));
    EXPECT_FALSE(m_record->CollisionSkeleton(at, other.get(), far));
}

}  // namespace
