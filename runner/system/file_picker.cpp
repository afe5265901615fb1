// The pickers' arguments for zenity, and the run that reads its answer.
#include "runner/system/file_picker.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runner/core/string/string_helpers.h"
#include "runner/system/display_presence.h"

// POSIX leaves this declaration to the program. It is passed on so that zenity gets the runner's
// own environment, the display settings included.
extern char** environ;

namespace {

// Null means RunPicker is used.
FilePickerRunFn s_runOverride = nullptr;
// Owns the text behind the pointer Pick returns, so each new picker makes the previous pointer
// invalid.
std::string s_result;  // the chosen path of the last picker

// Strips spaces only, not tabs or line ends. Text made of nothing but spaces gives an empty
// string.
std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Gives one part more than there are separators, empty ones included: "a||b" gives "a", "" and
// "b". The parts are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// One "--file-filter=NAME | PATTERN PATTERN" a description and its patterns.
// A description without patterns (a filter with no '|') filters nothing.
void AddFilters(const char* filter, std::vector<std::string>* args)
{
    if (filter == nullptr || filter[0] == '\0') return;
    const std::vector<std::string_view> parts = Split(filter, '|');
    // Steps over pairs, so a description left without a partner at the end is ignored.
    // "Text|*.txt;*.log|All|*.*" has four parts and gives two filters, the first being "Text |
    // *.txt *.log".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            const std::string one = Trimmed(pattern);
            if (one.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            patterns += one;
        }
        if (patterns.empty()) continue;
        const std::string name = Trimmed(parts[i]);
        // With a blank description the patterns also serve as the label.
        args->push_back("--file-filter=" + (name.empty() ? patterns : name) + " | " + patterns);
    }
}

// The text after the first '.' that follows the first '|', up to the end of
// that pattern; none for a wildcard extension ("*.*").
std::string DefaultExtension(const char* filter)
{
    if (filter == nullptr) return {};
    const char* bar = std::strchr(filter, '|');
    if (bar == nullptr) return {};
    // Searching after the bar skips dots in the description, such as those in "All Files (*.*)".
    const char* dot = std::strchr(bar + 1, '.');
    if (dot == nullptr) return {};
    // Ends at the next pattern or description, so "Text|*.txt;*.log" gives "txt", while "*.tar.gz"
    // keeps "tar.gz".
    const size_t length = std::strcspn(dot + 1, ";|");
    std::string extension(dot + 1, length);
    extension = Trimmed(extension);
    if (extension.find_first_of("*? ") != std::string::npos) return {};
    return extension;
}

// Each option and its value form a single argument joined by '=', so spaces or a leading dash in a
// title or name need no quoting.
std::vector<std::string> PickerArguments(bool save, const char* filter, const char* name, const char* directory,
                                         const char* title)
{
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (save) {
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
    }
    if (title != nullptr && title[0] != '\0') args.push_back(std::string("--title=") + title);
    std::string start;
    if (directory != nullptr && directory[0] != '\0') {
        start = directory;
        // Without the slash, folder "/saves" and name "a.txt" would run together as "/savesa.txt".
        // With no name the text ends in the slash and stands for the folder itself.
        if (start.back() != '/') start += '/';
    }
    if (name != nullptr) start += name;
    if (!start.empty()) args.push_back("--filename=" + start);
    AddFilters(filter, &args);
    return args;
}

// zenity with its answer on a pipe; true when it ended with status 0 (a
// file chosen).
bool RunPicker(std::span<const char* const> argv, std::string* output)
{
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; only the copy made on its
    // standard output remains open there.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = 0;
    // The argument list has to end with a null pointer, which Pick appends. The call reports
    // failure through its return value, not errno.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or the loop below would never see the
    // end of the output.
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        // The hint is printed once per run of the program, however often a picker is asked for.
        static bool s_told = false;
        if (!s_told)
            Debug_Printf("File pickers need zenity on PATH (%s): no file is chosen.\n", std::strerror(started));
        s_told = true;
        return false;
    }
    char buffer[4096];
    // Reading to the end comes before waiting: a child blocked on a full pipe would never exit. A
    // read interrupted by a signal is simply repeated.
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output->append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    // Waiting also collects the ended child, which would otherwise stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* Pick(bool save, const char* filter, const char* name, const char* directory, const char* title)
{
    // Cleared before anything can fail, so even a cancelled picker ends the life of the previous
    // path.
    s_result.clear();
    // This test comes before the choice of runner, so an override is not called without a display
    // either.
    if (!System_HasDisplay()) {
        Debug_Printf("No display to show the file picker on: no file is chosen.\n");
        return nullptr;
    }
    const std::vector<std::string> args = PickerArguments(save, filter, name, directory, title);
    // Holds pointers into the strings of args, which must stay alive and unchanged until the run
    // returns.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    std::string output;
    const FilePickerRunFn run = s_runOverride != nullptr ? s_runOverride : RunPicker;
    if (!run(argv, &output)) return nullptr;
    // One path and its line end.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    if (output.empty()) return nullptr;
    if (save) {
        const std::string extension = DefaultExtension(filter);
        const size_t slash = output.rfind('/');
        // Only the last path component is searched for a dot: "/my.games/slot" with the default
        // "txt" becomes "/my.games/slot.txt", while "/my.games/slot.dat" stays as it is.
        const std::string_view base = std::string_view(output).substr(slash == std::string::npos ? 0 : slash + 1);
        if (!extension.empty() && base.find('.') == std::string_view::npos) output += "." + extension;
    }
    s_result = std::move(output);
    return s_result.c_str();
}

}  // namespace

void FilePicker_SetRunOverride(FilePickerRunFn run) { s_runOverride = run; }

const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* directory,
                                   const char* title)
{
    return Pick(false, filter, defaultName, directory, title);
}

char* File_ShowOpenDialog()
{
    // zenity's open picker only takes a file that exists.
    const char* chosen = Pick(false, "All Files (*.*)|*.*", nullptr, "", nullptr);
    // The copy is the caller's own, so it survives the next picker, unlike the pointer Pick
    // returns.
    return chosen != nullptr ? String_Duplicate(chosen) : nullptr;
}

// Differs from the open picker in asking before overwriting and in completing a name that has no
// extension.
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* directory,
                                   const char* title)
{
    return Pick(true, filter, defaultName, directory, title);
}
