// The preloader in the running game: frame rate and caption at start-up, the
// update check against a server of the test on 127.0.0.1 (never the
// network), its status line, the update notice and its homepage button.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <unistd.h>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/os_panes.h"
#include "game/os/web_address.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/tick.h"
#include "runner/system/os_url.h"
#include "tests/game/game_run.h"
#include "tests/game/os/loopback_server.h"

namespace preloader_test {

using qwl::Value;

std::string Text(const RValue* raw)
{
    char number[32];
    switch (RValue_Kind(raw)) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(raw);
    case VALUE_REAL: std::snprintf(number, sizeof number, "%g", raw->real); return number;
    case VALUE_INT64: return std::to_string(static_cast<long long>(raw->v64));
    case VALUE_UNDEFINED: return "undefined";
    default: return "kind" + std::to_string(RValue_Kind(raw));
    }
}
std::string Text(const Value& value) { return Text(value.get()); }

Value Preloader() { return qwl::Target(static_cast<double>(game::OBJ_PRELOADER)); }
Value Os() { return qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)); }
double RequestId() { return RValue_AsReal(qwl::Get(Preloader(), game::row_preloader_info_id).get()); }

// A built-in of the running game replaced by a spy that calls the original.
BuiltinRoutine Swap(const char* name, BuiltinRoutine spy)
{
    int32_t index = -1;
    Builtin_Find(name, &index);
    const char* found = nullptr;
    BuiltinRoutine original = nullptr;
    int32_t argumentCount = 0;
    Builtin_GetInfo(index, &found, &original, &argumentCount);
    Builtin_Replace(name, spy);
    return original;
}

Value CallNamed(const char* name, std::initializer_list<Value> args)
{
    Value values[4];
    RValue* pointers[4] = {};
    int32_t argc = 0;
    for (const Value& arg : args) {
        values[argc] = arg;
        pointers[argc] = values[argc].get();
        ++argc;
    }
    int32_t index = -1;
    Value result;
    if (Builtin_Find(name, &index)) Builtin_Call(nullptr, nullptr, result.get(), argc, index, pointers);
    return result;
}

// --- the child's side: a hook after the controller's Step, and spies ----------

std::function<void(int32_t)> s_afterStep;
int32_t s_frame = 0;
void SteppedController(CInstance* self, CInstance* other)
{
    game::qwl_Object_con_Step_0(self, other);
    ++s_frame;
    if (s_afterStep) s_afterStep(s_frame);
}

// The status line: drawn in every frame while the request is open, and in
// none after.
BuiltinRoutine s_drawTextTransformed = nullptr;
bool s_statusDrawn = false;
int32_t s_statusShown = 0, s_statusMissing = 0, s_statusStray = 0;
void SpyTextTransformed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 3 && Text(&args[2]) == "Checking For Updates") s_statusDrawn = true;
    s_drawTextTransformed(result, self, other, argc, args);
}
void TalliedStatusLine(CInstance* self, CInstance* other)
{
    const bool open = RValue_AsReal(qwl::Member(self, game::row_preloader_info_id)) != -1;
    s_statusDrawn = false;
    game::qwl_Object_obj_preloader_Draw_64(self, other);
    if (open && s_statusDrawn) ++s_statusShown;
    if (open && !s_statusDrawn) ++s_statusMissing;
    if (!open && s_statusDrawn) ++s_statusStray;
}

// The notice's two lines, as draw_text receives them.
BuiltinRoutine s_drawText = nullptr;
std::string s_noticeText;
void SpyText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 3 && Text(&args[2]).rfind("New Version", 0) == 0) s_noticeText = Text(&args[2]);
    s_drawText(result, self, other, argc, args);
}

// The OS pane's Draw GUI as far as the notice needs it: the pane's standard
// rectangle, the mouse on "Get it now!" and a press in the frames chosen.
std::set<int32_t> s_pressFrames;
void OsPaneWithNotice(CInstance* self, CInstance* other)
{
    if (RValue_AsReal(qwl::Member(self, game::row_pane_open)) != 4) return;
    const game::OsPaneArea area{400, 260, 2000, 1500, 1000, 800, s_pressFrames.count(s_frame) > 0};
    game::OsPane_UpdateNotice(self, other, area);
}

// The browser opener: each start noted as a fact.
bool NoteOpened(std::span<const char* const> argv)
{
    std::fprintf(game_run::s_facts, "opened %s %s\n", argv[0], argv.size() > 1 ? argv[1] : "");
    return true;
}

// The run waits for the answer (real time, the game's clock stands), then
// goes on `framesAfter` frames.
void WaitForTheAnswer(int32_t framesAfter, const std::function<void(int32_t)>& once, const std::string& release)
{
    static int32_t answeredAt = 0;
    s_afterStep = [framesAfter, once, release](int32_t frame) {
        if (frame == 3 && !release.empty()) std::ofstream(release) << "go";
        if (frame == 1) {
            s_drawTextTransformed = Swap("draw_text_transformed", SpyTextTransformed);
            s_drawText = Swap("draw_text", SpyText);
        }
        if (answeredAt == 0 && RequestId() == -1) {
            answeredAt = frame;
            std::fprintf(game_run::s_facts, "answered_by_frame %d\n", frame);
            if (once) once(frame);
            g_RunnerDrive.frameLimit = g_TickCount + static_cast<uint64_t>(framesAfter);
        }
        if (answeredAt == 0) usleep(1000);
    };
}

void ReportAnswer(std::FILE* out)
{
    std::fprintf(out, "pane_open %s\n", Text(qwl::Get(Os(), game::row_pane_open)).c_str());
    std::fprintf(out, "request %s\n", Text(qwl::Get(Preloader(), game::row_preloader_info_id)).c_str());
    std::fprintf(out, "reply_text %s\n", Text(qwl::Get(Preloader(), game::row_preloader_webdata_str)).c_str());
    const Value parsed = qwl::Get(Preloader(), game::row_preloader_webdata);
    const uint32_t kind = RValue_Kind(parsed.get());
    std::fprintf(out, "parsed %s\n",
                 kind == VALUE_OBJECT  ? "object"
                 : kind == VALUE_ARRAY ? "array"
                                       : Text(parsed).c_str());
    std::fprintf(out, "status_line %d %d %d\n", s_statusShown, s_statusMissing, s_statusStray);
    // One line per fact: the line break shows as "|".
    std::string notice = s_noticeText;
    for (char& c : notice)
        if (c == '\n') c = '|';
    std::fprintf(out, "notice [%s]\n", notice.c_str());
    std::fprintf(out, "speed %g\n", g_GameClock.fps.load());
    std::fprintf(out, "caption %s\n", Text(CallNamed("window_get_caption", {})).c_str());
}

// `release`: a file written in the third frame, for a server that holds
// back part of its reply until then.
game_run::Run RunAgainst(const std::string& origin, int32_t framesAfter, std::set<int32_t> pressAfterAnswer = {},
                         const std::string& release = "")
{
    return game_run::RunGame(
        20000,
        [origin, framesAfter, pressAfterAnswer, release] {
            game::WebAddress_SetOriginForTests(origin.c_str());
            OpenURL_SetSpawnOverride(NoteOpened);
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(SteppedController));
            game_run::Replace("qwl_Object_obj_preloader_Draw_64", reinterpret_cast<void*>(TalliedStatusLine));
            game_run::Replace("qwl_Object_v_operating_system_Draw_64", reinterpret_cast<void*>(OsPaneWithNotice));
            WaitForTheAnswer(
                framesAfter,
                [pressAfterAnswer](int32_t frame) {
                    for (int32_t after : pressAfterAnswer) s_pressFrames.insert(frame + after);
                },
                release);
        },
        ReportAnswer);
}

TEST(UpdateCheck, ANewerVersionOpensTheNoticeAndItsButtonOpensTheHomepage)
{
    // The answer comes late enough for the status line to show.
    loopback::Server server({200, R"({"latest_version": 4})", 0, 300});
    const game_run::Run run = RunAgainst(server.Origin(), 6, {2, 4});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(server.RequestLine(), "GET /info.txt HTTP/1.1");
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(run.Fact("pane_open"), "4");
    EXPECT_EQ(run.Fact("request"), "-1");
    EXPECT_EQ(run.Fact("reply_text"), R"({"latest_version": 4})");
    EXPECT_EQ(run.Fact("notice"), "[New Version: 4|This Version: 3]");
    // Shown in every frame until the answer (at least the first), then never.
    const std::string status = run.Fact("status_line");
    EXPECT_NE(status.substr(0, 2), "0 ") << status;
    EXPECT_EQ(status.substr(status.find(' ')), " 0 0") << status;
    // Two presses, two openings of the homepage: the same host's root.
    const auto opened = run.facts.equal_range("opened");
    int32_t openings = 0;
    for (auto it = opened.first; it != opened.second; ++it, ++openings)
        EXPECT_EQ(it->second, "xdg-open " + server.Origin() + "/");
    EXPECT_EQ(openings, 2);
}

// Whatever the host answers, or when it does not answer, the game runs on:
// no notice, the status line ends, and only a newer whole number opens it.
TEST(UpdateCheck, RepliesThatOpenNoNotice)
{
    const struct {
        const char* name;
        loopback::Reply reply;
        const char* replyText;
        const char* parsed;  // what json_parse made of it; -4 when nothing
    } kCases[] = {
        {"the same version", {200, R"({"latest_version": 3})"}, R"({"latest_version": 3})", "object"},
        {"a fraction above it", {200, R"({"latest_version": 3.9})"}, R"({"latest_version": 3.9})", "object"},
        {"not JSON", {200, "<html>moved</html>"}, "<html>moved</html>", "-4"},
        // Any reply with a body is an answer, whatever its HTTP status.
        {"HTTP 404", {404, "<html>not found</html>"}, "<html>not found</html>", "-4"},
        {"no such member", {200, R"({"version": 4})"}, R"({"version": 4})", "object"},
        {"a member that is text", {200, R"({"latest_version": "4"})"}, R"({"latest_version": "4"})", "object"},
        {"not an object", {200, "[4]"}, "[4]", "array"},
        {"an empty reply", {200, ""}, "null", "-4"},
    };
    for (const auto& c : kCases) {
        loopback::Server server(c.reply);
        const game_run::Run run = RunAgainst(server.Origin(), 2);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(run.Fact("pane_open"), "0") << c.name;
        EXPECT_EQ(run.Fact("request"), "-1") << c.name;
        EXPECT_EQ(run.Fact("reply_text"), c.replyText) << c.name;
        EXPECT_EQ(run.Fact("parsed"), c.parsed) << c.name;
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << c.name << "\n" << run.output;
    }
    const game_run::Run refused = RunAgainst("http://127.0.0.1:" + std::to_string(loopback::ClosedPort()), 2);
    ASSERT_EQ(refused.status, 0) << refused.output;
    EXPECT_EQ(refused.Fact("pane_open"), "0");
    EXPECT_EQ(refused.Fact("request"), "-1");
    EXPECT_EQ(refused.Fact("reply_text"), "null");
}

// While a body arrives the runner raises progress events for the request:
// they are no answer, and the check goes on to the whole reply.
TEST(UpdateCheck, ProgressEventsDoNotEndTheCheck)
{
    // The second half of the body waits until the game has run three frames.
    const std::string release = ::testing::TempDir() + "release_" + std::to_string(getpid());
    std::remove(release.c_str());
    loopback::Server server({200, R"({"latest_version": 12})", 0, 0, release});
    const game_run::Run run = RunAgainst(server.Origin(), 2, {}, release);
    std::remove(release.c_str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("pane_open"), "4");
    EXPECT_EQ(run.Fact("reply_text"), R"({"latest_version": 12})");
}

// The frame rate follows the settings file; the caption is the game's title.
TEST(PreloaderStart, FrameRateAndCaption)
{
    const struct {
        const char* saved;  // null: only the game folder's own file
        double speed;
    } kCases[] = {{"LaptopMode:true\r\n", 250}, {nullptr, 500}, {"LaptopMode:false\r\nLaptopMode:true\r\n", 500}};
    for (const auto& c : kCases) {
        const std::string saved = c.saved != nullptr ? c.saved : "";
        const game_run::Run run = game_run::RunGame(
            2,
            [saved] {
                // No update check: the port is closed.
                game::WebAddress_SetOriginForTests(
                    ("http://127.0.0.1:" + std::to_string(loopback::ClosedPort())).c_str());
                if (saved.empty()) return;
                const std::string area = std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan";
                std::filesystem::create_directories(area);
                std::ofstream(area + "/data.txt", std::ios::binary) << saved;
            },
            ReportAnswer);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.Fact("speed"), std::to_string(static_cast<int>(c.speed))) << saved;
        EXPECT_EQ(run.Fact("caption"), "Corvellan");
    }
}

}  // namespace preloader_test
