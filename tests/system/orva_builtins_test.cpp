// The Orva group: digests and base64 of strings and files, cloud requests,
// analytics arguments, the small answers, and the rows of other platforms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/bindings/builtin_groups.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/storage/load_save.h"
#include "runner/system/orva_builtins.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"

namespace orva_builtins_test {

// Runs script built-ins by name and compares their results with known digests, with Orva_
// functions fed hand-built bytes, or with fixed answers. The groups are registered once for the
// suite, before the first test calls a built-in. File tests first write into the save area and
// then let the built-in read the same name. Tests that read console text point a global console at
// a local object and put the old pointer back before that object goes out of scope.
class Orva : public test_support::StorageTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }

    // A result that is not a string becomes a marker text, so a built-in answering a number cannot
    // pass where "" is expected.
    std::string Text(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : "<not a string>";
    }
};

TEST_F(Orva, StringDigestsMatchThePublishedVectors)
{
    struct Case {
        const char* text;
        const char* md5;
        const char* sha1;
    };
    // The empty text shows that only the text's own bytes are hashed: with a closing zero byte
    // counted in, its MD5 would not be d41d8cd9...
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text("md5_string_utf8", {qwl::Value(c.text)}), c.md5) << c.text;
        EXPECT_EQ(Text("sha1_string_utf8", {qwl::Value(c.text)}), c.sha1) << c.text;
    }
    // As 16-bit units: "a" is the two bytes 61 00; U+1F600 its low unit
    // F600 and then 0001, so the bytes 00 F6 01 00.
    const uint8_t a[] = {0x61, 0x00};
    // A surrogate pair for the same character would be D83D DE00, bytes 3D D8 00 DE, and would
    // give another digest.
    const uint8_t grin[] = {0x00, 0xF6, 0x01, 0x00};
    EXPECT_EQ(Text("md5_string_unicode", {qwl::Value("a")}), Orva_Md5Hex(a, sizeof a));
    EXPECT_EQ(Text("md5_string_unicode", {qwl::Value("\xF0\x9F\x98\x80")}), Orva_Md5Hex(grin, sizeof grin));
    EXPECT_EQ(Text("sha1_string_unicode", {qwl::Value("\xF0\x9F\x98\x80")}), Orva_Sha1Hex(grin, sizeof grin));
    // Shows that the second unit matters: hashing F600 alone, the first two bytes, must not give
    // the digest expected above.
    EXPECT_NE(Orva_Md5Hex(grin, sizeof grin), Orva_Md5Hex(grin, 2));
}

TEST_F(Orva, FileDigestsReadTheSaveAreaAndGiveNothingForAMissingFile)
{
    const std::string body(5000, 'q');  // more than two pieces of the read
    // Asserted, because without the file the digests below would compare the answer for a missing
    // file with that of 5000 bytes.
    ASSERT_TRUE(LoadSave_WriteSaveFile("digest.bin", body.data(), body.size()));
    EXPECT_EQ(Text("md5_file", {qwl::Value("digest.bin")}), Orva_Md5Hex(body.data(), body.size()));
    EXPECT_EQ(Text("sha1_file", {qwl::Value("digest.bin")}), Orva_Sha1Hex(body.data(), body.size()));
    // A missing file gives empty text and not the digest of zero bytes, so a script can tell the
    // two apart.
    EXPECT_EQ(Text("md5_file", {qwl::Value("absent.bin")}), "");
    EXPECT_EQ(Text("sha1_file", {qwl::Value("absent.bin")}), "");
}

TEST_F(Orva, Base64RoundTripsAndDecodingStopsAtTheFirstStrangeCharacter)
{
    // Ten bytes are three groups of three and one byte over, so the result is 4 * 4 = 16
    // characters, the last two being padding.
    EXPECT_EQ(Text("base64_encode", {qwl::Value("Corvellan!")}), "Q29ydmVsbGFuIQ==");
    EXPECT_EQ(Text("base64_decode", {qwl::Value("Q29ydmVsbGFuIQ==")}), "Corvellan!");
    EXPECT_EQ(Text("base64_encode", {qwl::Value("")}), "");
    EXPECT_EQ(Text("base64_decode", {qwl::Value("")}), "");
    // QUJD decodes to ABC. The $ is outside the base64 alphabet, so REVG, which would add DEF, is
    // not decoded and what came before it is kept.
    EXPECT_EQ(Text("base64_decode", {qwl::Value("QUJD$REVG")}), "ABC");
}

TEST_F(Orva, CloudSavesCheckTheirArgumentsAndAnswerTheNextRequestId)
{
    EXPECT_EQ(ErrorOf("cloud_string_save", {1.0, 2.0}), "Illegal argument type");
    // Read once and compared with three calls below. All must answer this same number, so none of
    // them may use up an id.
    const double next = AsyncRequest_NextId();
    EXPECT_EQ(Num("cloud_string_save", {qwl::Value("data"), 2.0}), next);
    EXPECT_EQ(Num("cloud_synchronise", {}), next);

    test_support::CapturingConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    // A file that cannot be opened answers 0 in place of a request id and names the file on the
    // debug console.
    EXPECT_EQ(Num("cloud_file_save", {qwl::Value("nowhere.txt"), qwl::Value("d")}), 0.0);
    g_DebugConsole = saved;
    EXPECT_EQ(debug.text, "ERROR!!! :: Failed to open file: nowhere.txt\n");
    ASSERT_TRUE(LoadSave_WriteSaveFile("cloud.txt", "x", 1));
    EXPECT_EQ(Num("cloud_file_save", {qwl::Value("cloud.txt"), qwl::Value("d")}), next);
}

TEST_F(Orva, TheCloudCallbackSplitsTheBufferAtTheOffset)
{
    test_support::CapturingConsole output;
    tagIConsole* saved = g_OutputConsole;
    g_OutputConsole = &output;
    struct Case {
        int32_t status;
        const char* resultString;  // null: no such key
        const char* errorString;
        const char* description;
    };
    // Status 0 puts the second part under resultString, -1 puts it under errorString and leaves
    // out the description, and 2 gives the description alone.
    for (const Case& c : {Case{0, "payload", nullptr, "desc"}, Case{-1, nullptr, "payload", nullptr},
                          Case{2, nullptr, nullptr, "desc"}}) {
        HTTP_REQ_CONTEXT request("cloud", 11, nullptr, nullptr, nullptr);
        // Exactly 11 bytes are copied, without a closing zero: the callback has to end "payload"
        // by the buffer's size.
        std::memcpy(request.buffer, "descpayload", 11);
        // The offset of the split: bytes 0 to 3 are "desc" and bytes 4 to 10 are "payload".
        request.dataLength = 4;
        request.status = c.status;
        request.id = 9;
        // The callback hands back the index of its map through this variable, and the lookups
        // below go through that index.
        int32_t map = -1;
        EXPECT_EQ(Orva_CloudFuncAsync(&request, nullptr, &map), 67);
        const double m = map;
        EXPECT_EQ(Num("ds_map_find_value", {m, qwl::Value("id")}), 9.0);
        // Asks for the key's existence first, so a key that is absent is told apart from one that
        // holds some other value.
        const auto text = [&](const char* key) -> std::string {
            if (Num("ds_map_exists", {m, qwl::Value(key)}) == 0.0) return "<none>";
            return Text("ds_map_find_value", {m, qwl::Value(key)});
        };
        EXPECT_EQ(text("resultString"), c.resultString != nullptr ? c.resultString : "<none>") << c.status;
        EXPECT_EQ(text("errorString"), c.errorString != nullptr ? c.errorString : "<none>") << c.status;
        EXPECT_EQ(text("description"), c.description != nullptr ? c.description : "<none>") << c.status;
        DsMap_DestroyIndex(map);
    }
    g_OutputConsole = saved;
    // 11 is the size given to the request and 4 its dataLength. A substring is enough here, as the
    // callback may print more around it.
    EXPECT_NE(output.text.find("nDownloadBufferSize: 11. nDownloadOffset: 4."), std::string::npos);
}

TEST_F(Orva, AnalyticsPairsMustBeAStringAndANumber)
{
    EXPECT_EQ(ErrorOf("analytics_event_ext", {qwl::Value("e"), qwl::Value("k"), 1.0}), "");
    EXPECT_EQ(ErrorOf("analytics_event_ext", {qwl::Value("e"), 1.0, 1.0}),
              "malformed analytics parameter must be string, number pair");
    // After the event name come three arguments: one whole pair and a key "j" with no value, which
    // is refused like a wrong type.
    EXPECT_EQ(ErrorOf("analytics_event_ext", {qwl::Value("e"), qwl::Value("k"), 1.0, qwl::Value("j")}),
              "malformed analytics parameter must be string, number pair");
}

TEST_F(Orva, SmallAnswers)
{
    EXPECT_EQ(Num("code_is_compiled", {}), 1.0);
    for (const char* zero : {"device_get_tilt_x", "device_get_tilt_y", "device_get_tilt_z", "device_is_keypad_open",
                             "Orva_IsKeypadOpen"})
        EXPECT_EQ(Num(zero, {}), 0.0) << zero;
    EXPECT_EQ(Num("os_check_permission", {qwl::Value("camera")}), 0.0);
    EXPECT_EQ(Num("os_lock_orientation", {1.0}), 0.0);
    EXPECT_EQ(Text("os_get_config", {}), "Default");
    EXPECT_EQ(Text("extension_stubfunc_string", {}), "");
    // Two readings may fall on the same tick, so the second only has to be no smaller than the
    // first.
    const double before = Num("get_timer", {});
    EXPECT_GE(Num("get_timer", {}), before);

    EXPECT_EQ(Num("application_surface_is_enabled", {}), 1.0);
    Call("application_surface_enable", {0.0});
    EXPECT_EQ(Num("application_surface_is_enabled", {}), 0.0);
    // The setting lasts from one call to the next, so it is switched back on for whatever runs
    // after this.
    Call("application_surface_enable", {1.0});
    EXPECT_EQ(RealsOf("application_get_position", {}, {}).size(), 4u);
}

// Every row of the other platforms' lists answers its constant, whatever it
// is given: -1 up to the notification rows, 0 from them on.
TEST_F(Orva, EveryOtherPlatformRowAnswersItsConstant)
{
    // No arguments, one number, and a mix of three: the same answer to each shows that neither
    // count nor kind matters.
    const std::vector<std::vector<test_support::BuiltinArg>> shapes = {
        {}, {3.0}, {qwl::Value("text"), 2.0, qwl::Value()}};
    bool inList = false;
    double expected = -1.0;
    bool reachedEnd = false;
    // Depends on the order of the table. The range opens at one named row, the expected value
    // changes at a second and the walk ends at a third. The names are compared before the calls,
    // and the end is tested after them, so all three named rows are checked as well.
    for (const BuiltinRow& row : BuiltinGroup_Orva()) {
        const std::string name = row.name;
        if (name == "ps4_share_screenshot_enable") inList = true;
        if (!inList) continue;
        if (name == "push_local_notification") expected = 0.0;
        for (const auto& shape : shapes) EXPECT_EQ(Num(row.name, shape), expected) << name;
        if (name == "zrc_file_sync") {
            reachedEnd = true;
            break;
        }
    }
    // If the opening or closing row were renamed or moved out of order, the loop could finish
    // having checked little or nothing; this makes that a failure.
    EXPECT_TRUE(reachedEnd);
}

}  // namespace orva_builtins_test
