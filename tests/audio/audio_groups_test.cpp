// Audio groups: group files loaded beside the game, the loaded event, unload
// once the group's voices are silent, refused and malformed files, the group
// gain and the group built-ins.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_group_builtins.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_play_builtins.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/command_line.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/save_area.h"
#include "tests/audio/audio_started.h"
#include "tests/support/scratch_folder.h"

namespace audio_groups_test {

using audio_started::Captured;
using audio_test_support::Put32;
using audio_test_support::PutId;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

using Handler = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

RValue Call(Handler handler, std::vector<double> numbers)
{
    std::vector<RValue> args(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
    RValue result;
    RValue_InitUndefined(&result);
    handler(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    return result;
}

// A group file: container header, then "AUDO", its length and the list of
// entries, offsets from the start of the file.
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> out;
    PutId(out, "FORM");
    Put32(out, 0);
    PutId(out, "AUDO");
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(entries.size()));
    const size_t slots = out.size();
    out.resize(out.size() + 4 * entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto at = static_cast<uint32_t>(out.size());
        std::memcpy(out.data() + slots + 4 * i, &at, 4);
        Put32(out, static_cast<uint32_t>(entries[i].size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    const auto length = static_cast<uint32_t>(out.size() - 16);
    std::memcpy(out.data() + 12, &length, 4);
    return out;
}

// Sound 0 in group 0; sounds 1 and 2 ("beat", "pad") in group 1, "music";
// group 2 has no sounds. The game lies in a scratch folder, where the tests
// put the group files.
class AudioGroups : public audio_started::AudioStarted {
protected:
    AudioGroups() : m_folder("corvellan-audio-groups") {}
    void SetUp() override
    {
        AudioStarted::SetUp();
        Runner_SetGameFile(m_folder.File("data.win").c_str());
        Runner_ForgetGameFolder();
        m_wav = audio_test_support::MakeWav(1, 1, 8000, 16, 16000);  // one second
        m_image = audio_started::MakeSoundImage(
            {{"click.wav", 0, 1.0f, 0, 0}, {"beat.wav", 0, 1.0f, 1, 0}, {"pad.wav", 0, 1.0f, 1, 1}}, {m_wav},
            {"audiogroup_default", "music", "empty"});
        Audio_LoadSOND(m_image.sond);
        Audio_LoadAUDO(m_image.audo);
        Audio_LoadAGRP(m_image.agrp);
        Audio_CreateGroupBuffers(0);
    }
    void TearDown() override
    {
        AsyncEvent_DropPosted();
        AudioStarted::TearDown();
        Runner_SetGameFile(nullptr);
        Runner_ForgetGameFolder();
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(m_folder.File(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Ticks until the group is loaded (the loader runs on its own thread).
    static bool TickUntilLoaded(int32_t group)
    {
        for (int i = 0; i < 500 && !AudioGroupManager_IsLoaded(group); ++i) {
            Audio_Update();
            if (!AudioGroupManager_IsLoaded(group)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return AudioGroupManager_IsLoaded(group);
    }

    ScratchFolder m_folder;
    std::vector<uint8_t> m_wav;
    audio_started::SoundImage m_image;
};

// The groups of the subtype-72 events posted so far.
std::vector<double> GroupLoadedEvents()
{
    std::vector<double> groups;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        int32_t map = -1;
        if (request->process(request, request->userData, &map) != 72) continue;
        RValue key;
        RValue_InitString(&key, "type");
        const DsMapEntry* type = DsMap_Get(map)->Find(&key);
        RValue_Release(&key);
        EXPECT_TRUE(type != nullptr && RValue_Kind(&type->value) == VALUE_STRING);
        RValue_InitString(&key, "group_id");
        const DsMapEntry* id = DsMap_Get(map)->Find(&key);
        RValue_Release(&key);
        groups.push_back(id != nullptr ? id->value.real : -99.0);
    }
    return groups;
}

TEST_F(AudioGroups, LoadPlayUnloadAndLoadAgain)
{
    Write("audiogroup1.dat", GroupFile({m_wav, m_wav}));
    SoundData* beat = Audio_GetSound(1);
    {
        Captured console;
        EXPECT_EQ(Call(F_AudioPlaySound, {1, 0, 0}).real, -1.0);
        EXPECT_EQ(console.Text(), "Error: Audio group for beat (1) is not loaded\n");
    }
    Captured console;
    EXPECT_TRUE(Call(F_AudioGroupLoad, {1}).real != 0.0);
    EXPECT_EQ(AudioGroupManager_Find(1)->state, AudioGroupState::Loading);
    EXPECT_EQ(Audio_GetSoundLength(1), -1.0f);  // the loader may still be making its buffer
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_EQ(console.Text(), "Audio group 1 -> Loading...\nAudio group 1 -> Loaded\n");
    EXPECT_EQ(GroupLoadedEvents(), std::vector<double>{1});
    EXPECT_GT(beat->buffer, 0);
    EXPECT_EQ(Call(F_AudioGroupLoadProgress, {1}).real, 100.0);
    EXPECT_NEAR(Audio_GetSoundLength(2), 1.0f, 1e-6);

    // Unloading waits for the group's voice to fade out, then releases the
    // buffers and forgets the entries, which lay in the freed block.
    const int32_t voice = static_cast<int32_t>(Call(F_AudioPlaySound, {1, 0, 1}).real);
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(Call(F_AudioGroupUnload, {1}).real != 0.0);
    EXPECT_FALSE(Call(F_AudioGroupUnload, {1}).real != 0.0);  // already unloading
    Audio_Update();
    EXPECT_EQ(AudioGroupManager_Find(1)->state, AudioGroupState::Unloading);
    Audio_Update();
    Audio_Update();
    EXPECT_EQ(AudioGroupManager_Find(1)->state, AudioGroupState::Unloaded);
    EXPECT_EQ(beat->buffer, -1);
    EXPECT_EQ(beat->data, nullptr);
    EXPECT_EQ(AudioGroupManager_PopReleased(), nullptr);  // the tick freed it

    EXPECT_TRUE(Call(F_AudioGroupLoad, {1}).real != 0.0);
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_EQ(GroupLoadedEvents(), (std::vector<double>{1, 1}));
    EXPECT_GT(Call(F_AudioPlaySound, {2, 0, 0}).real, 0.0);
}

TEST_F(AudioGroups, RefusedAndMalformedFilesLeaveTheGroupUnloaded)
{
    std::vector<uint8_t> badTag = GroupFile({m_wav});
    std::memcpy(badTag.data() + 8, "ODUA", 4);
    std::vector<uint8_t> zeroLength = GroupFile({m_wav});
    std::memset(zeroLength.data() + 12, 0, 4);
    std::vector<uint8_t> countOutside = GroupFile({m_wav});
    countOutside[19] = 0x40;  // more entries than the file has room for
    std::vector<uint8_t> entryOutside = GroupFile({m_wav});
    entryOutside[23] = 0x7F;  // the entry's offset points past the end
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        bool result;
        std::string message;
    };
    const std::string prefix = "Format error loading audiogroup1.dat, ";
    const Case cases[] = {
        {"wrong tag", badTag, true,
         prefix + "id=4155444f, size=" + Hex(static_cast<uint32_t>(badTag.size() - 16)) + "\n"},
        {"zero length", zeroLength, true, prefix + "id=4f445541, size=00000000\n"},
        {"truncated", {'F', 'O', 'R', 'M'}, true, prefix + "id=00000000, size=00000000\n"},
        {"count past the end", countOutside, true,
         prefix + "id=4f445541, size=" + Hex(static_cast<uint32_t>(countOutside.size() - 16)) + "\n"},
    };
    for (const Case& c : cases) {
        Write("audiogroup1.dat", c.file);
        Captured console;
        EXPECT_EQ(Call(F_AudioGroupLoad, {1}).real != 0.0, c.result) << c.label;
        EXPECT_EQ(console.Text(), c.message) << c.label;
        EXPECT_EQ(AudioGroupManager_Find(1)->state, AudioGroupState::Unloaded) << c.label;
        EXPECT_EQ(Audio_GetSound(1)->data, nullptr) << c.label;
    }

    // Past the tag and a non-zero length the length word refuses nothing:
    // one past the end of the file, or one too short even for the entry
    // list, still gives every entry the file holds to its sound.
    for (const uint32_t length : {0xFFFFFFF0u, 4u, 1u}) {
        std::vector<uint8_t> file = GroupFile({m_wav, m_wav});
        std::memcpy(file.data() + 12, &length, 4);
        Write("audiogroup1.dat", file);
        Captured console;
        EXPECT_TRUE(Call(F_AudioGroupLoad, {1}).real != 0.0) << length;
        EXPECT_EQ(console.Text(), "Audio group 1 -> Loading...\n") << length;
        ASSERT_TRUE(TickUntilLoaded(1)) << length;
        EXPECT_NE(Audio_GetSound(1)->data, nullptr) << length;
        EXPECT_NE(Audio_GetSound(2)->data, nullptr) << length;
        EXPECT_TRUE(Call(F_AudioGroupUnload, {1}).real != 0.0);
        for (int32_t tick = 0; tick < 10 && AudioGroupManager_Find(1)->state != AudioGroupState::Unloaded; ++tick)
            Audio_Update();
        ASSERT_EQ(AudioGroupManager_Find(1)->state, AudioGroupState::Unloaded);
    }

    // An entry outside the file is refused; the group loads with the rest.
    {
        Write("audiogroup1.dat", entryOutside);
        Captured console;
        EXPECT_TRUE(Call(F_AudioGroupLoad, {1}).real != 0.0);
        EXPECT_EQ(console.Text(), "AUDO: audio entry 0 lies outside the file\nAudio group 1 -> Loading...\n");
        ASSERT_TRUE(TickUntilLoaded(1));
        EXPECT_EQ(Audio_GetSound(1)->data, nullptr);
        Captured again;
        EXPECT_FALSE(Call(F_AudioGroupLoad, {1}).real != 0.0);
        EXPECT_EQ(again.Text(), "audio_group_load() -> Group 'music' is not unloaded\n");
    }

    // A group without sounds takes no block: it is freed at once (the
    // leak check of the sanitizer build holds this) and the group stays
    // unloaded.
    Write("audiogroup2.dat", GroupFile({m_wav}));
    EXPECT_TRUE(Call(F_AudioGroupLoad, {2}).real != 0.0);
    EXPECT_EQ(AudioGroupManager_Find(2)->state, AudioGroupState::Unloaded);
    EXPECT_EQ(AudioGroupManager_Find(2)->data, nullptr);

    Captured console;
    EXPECT_FALSE(Call(F_AudioGroupLoad, {0}).real != 0.0);  // group 0: no file is read
    EXPECT_FALSE(Call(F_AudioGroupLoad, {3}).real != 0.0);  // no such group
    EXPECT_EQ(console.Text(), "");
    std::remove(m_folder.File("audiogroup2.dat").c_str());
    EXPECT_FALSE(Call(F_AudioGroupLoad, {2}).real != 0.0);
    EXPECT_EQ(console.Text(), "Failed to load audiogroup2.dat\n");
}

TEST_F(AudioGroups, GroupQueriesGainAndStopAll)
{
    struct Case {
        double group;
        double progress;
        bool loaded;
        const char* name;
    };
    const Case cases[] = {{0, 100, true, "audiogroup_default"}, {1, 0, false, "music"}, {7, 0, false, "<undefined>"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_AudioGroupLoadProgress, {c.group}).real, c.progress) << c.group;
        EXPECT_EQ(Call(F_AudioGroupIsLoaded, {c.group}).real != 0.0, c.loaded) << c.group;
        RValue name = Call(F_AudioGroupName, {c.group});
        EXPECT_STREQ(RValue_GetStringOrEmpty(&name), c.name) << c.group;
        RValue_Release(&name);
    }
    RValue assets = Call(F_AudioGroupGetAssets, {1});
    ASSERT_EQ(RValue_Kind(&assets), VALUE_ARRAY);
    ASSERT_EQ(assets.arr->m_length, 2);
    EXPECT_EQ(RValue_Kind(&assets.arr->m_pItems[0]), VALUE_INT32);
    EXPECT_EQ(assets.arr->m_pItems[0].v32, 1);
    EXPECT_EQ(assets.arr->m_pItems[1].v32, 2);
    RValue_Release(&assets);

    // The group gain is part of a voice's gain; below 0 counts as 0.
    const int32_t voice = static_cast<int32_t>(Call(F_AudioPlaySound, {0, 0, 1, 0.5}).real);
    Call(F_AudioGroupSetGain, {0, 0.25, 0});
    EXPECT_EQ(Call(F_AudioGroupGetGain, {0}).real, 0.25);
    EXPECT_FLOAT_EQ(Voice_GetEffectiveGain(Audio_FindVoice(voice)), 0.125f);
    Call(F_AudioGroupSetGain, {0, -2, 0});
    EXPECT_EQ(Call(F_AudioGroupGetGain, {0}).real, 0.0);
    EXPECT_EQ(Call(F_AudioGroupGetGain, {9}).real, 1.0);

    Call(F_AudioGroupStopAll, {1});
    EXPECT_TRUE(Audio_IsPlaying(voice));
    Call(F_AudioGroupStopAll, {0});
    EXPECT_FALSE(Audio_IsPlaying(voice));

    g_RunnerOptions.audioDisabled = true;
    EXPECT_EQ(Call(F_AudioGroupIsLoaded, {0}).real, 0.0);
    EXPECT_EQ(Call(F_AudioGroupGetGain, {0}).real, 0.0);
    g_RunnerOptions.audioDisabled = false;
}

}  // namespace audio_groups_test
