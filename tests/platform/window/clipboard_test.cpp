// The clipboard built-ins on a real X display. Under the offscreen driver SDL
// keeps clipboard text to itself, which proves nothing, so the test runs
// itself again under xvfb-run (or on the display there is) with the X11 driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/window/message_box.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "runner/window/window_builtins.h"

namespace {

constexpr const char* kChildMark = "CORVELLAN_CLIPBOARD_CHILD";

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        const size_t end = paths.find(':', start);
        const std::string candidate = paths.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// The exit status of this test run again on an X display; -1 when there is none to be had.
int RunOnXDisplay()
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    // The X11 driver brings in the desktop-bus library, whose globals live
    // until exit by design; a leak checker in the run is told so.
    const std::string suppressions = "/tmp/corvellan-clipboard-" + std::to_string(getpid()) + ".supp";
    if (FILE* file = std::fopen(suppressions.c_str(), "w")) {
        std::fputs("leak:libdbus-1.so\n", file);
        std::fclose(file);
    }
    std::string command = "LSAN_OPTIONS=suppressions=" + suppressions + " SDL_VIDEODRIVER=x11 " + kChildMark + "=1 ";
    if (OnPath("xvfb-run"))
        command += "xvfb-run -a ";
    else if (std::getenv("DISPLAY") == nullptr)
        return -1;
    command += std::string("'") + self + "' --gtest_filter=Clipboard.*";
    const int status = std::system(command.c_str());
    std::remove(suppressions.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

RValue Call(const char* name, RValue* args = nullptr, int32_t argc = 0)
{
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find(name, &id)) << name;
    RValue result;
    RValue_InitUndefined(&result);
    Builtin_Row(id)->routine(result, nullptr, nullptr, argc, args);
    return result;
}

std::string GetText()
{
    RValue text = Call("clipboard_get_text");
    std::string copy = RValue_Kind(&text) == VALUE_STRING ? RValue_GetStringOrEmpty(&text) : "<not a string>";
    RValue_Release(&text);
    return copy;
}

void SetText(const char* text)
{
    RValue argument;
    RValue_InitString(&argument, text);
    RValue result = Call("clipboard_set_text", &argument, 1);
    RValue_Release(&result);
    RValue_Release(&argument);
}

double HasText()
{
    RValue has = Call("clipboard_has_text");
    return has.real;
}

TEST(Clipboard, TextRoundTripsThroughTheBuiltinsOnAnXDisplay)
{
    if (std::getenv(kChildMark) == nullptr) {
        const int status = RunOnXDisplay();
        if (status == -1) GTEST_SKIP() << "no X display and no xvfb-run: the clipboard needs one";
        EXPECT_EQ(status, 0) << "the run on an X display failed (its output is above)";
        return;
    }
    // This process runs nothing else: SDL is shut down whole on the way out.
    struct SdlShutdown {
        ~SdlShutdown() { SDL_Quit(); }
    } shutdown;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();

    for (const char* text : {"plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e, \xE4\xB8\x96\xE7\x95\x8C \xE2\x9C\x93",
                             "\xF0\x9F\x98\x80 and\nlines"}) {
        SetText(text);
        EXPECT_EQ(GetText(), text);
        EXPECT_EQ(HasText(), 1.0);
    }

    // Not a string: 0, and the clipboard keeps its text.
    SetText("kept");
    RValue number;
    RValue_InitReal(&number, 5.0);
    RValue refused = Call("clipboard_set_text", &number, 1);
    EXPECT_EQ(RValue_Kind(&refused), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(refused.real, 0.0);
    EXPECT_EQ(GetText(), "kept");

    // The error dialog's copy button goes through the same clipboard.
    ASSERT_TRUE(MessageBox_SdlForm()->SetClipboardText("from the dialog"));
    EXPECT_EQ(GetText(), "from the dialog");

    SetText("");
    EXPECT_EQ(HasText(), 0.0);
    EXPECT_EQ(GetText(), "");

    // No window and no device yet: both handles are null pointers.
    for (const char* name : {"window_handle", "window_device"}) {
        RValue handle = Call(name);
        EXPECT_EQ(RValue_Kind(&handle), static_cast<uint32_t>(VALUE_PTR)) << name;
        EXPECT_EQ(handle.ptr, nullptr) << name;
    }
    Builtin_FreeTable();
}

}  // namespace
