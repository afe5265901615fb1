// Independent peers for the interop tests: general tools installed from the
// system's packages (Python with its WebSocket library, the zip tool,
// OpenSSL), run in child processes on 127.0.0.1. A peer prints one line for
// each thing it saw; the test reads them while its runner goes on stepping.
// Every wait is bounded, and a peer still running at the end is ended.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace peer_process {

// The program's path found on PATH (or the path itself when it has a '/');
// empty when there is none.
inline std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat status {};
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs the program to its end with its output thrown away; its exit status,
// or -1 when it could not run or did not end within the time.
inline int RunQuietly(const std::vector<std::string>& arguments, int seconds = 30)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// A Python that has the modules, the system's own first (where the system's
// packages install them); empty when none has.
inline std::string PythonWith(const std::string& modules)
{
    for (const std::string& name : {std::string("/usr/bin/python3"), std::string("python3")}) {
        const std::string program = FindProgram(name);
        if (!program.empty() && RunQuietly({program, "-c", "import " + modules}) == 0) return program;
    }
    return {};
}

class PeerProcess {
public:
    // Starts the program with the arguments (argv[0] first), its standard
    // output and error read by this side.
    explicit PeerProcess(const std::vector<std::string>& arguments)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        const int error = posix_spawn(&m_child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (error != 0) {
            m_child = -1;
            close(ends[0]);
            return;
        }
        m_output = ends[0];
        fcntl(m_output, F_SETFL, fcntl(m_output, F_GETFL) | O_NONBLOCK);
    }
    ~PeerProcess()
    {
        if (m_child > 0) {
            int status = 0;
            bool ended = waitpid(m_child, &status, WNOHANG) == m_child;
            if (!ended) kill(m_child, SIGTERM);
            for (int i = 0; i < 200 && !ended; ++i) {
                usleep(10000);
                ended = waitpid(m_child, &status, WNOHANG) == m_child;
            }
            if (!ended) {
                kill(m_child, SIGKILL);
                waitpid(m_child, &status, 0);
            }
        }
        if (m_output >= 0) close(m_output);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return m_child > 0; }
    // Everything the peer printed so far, for failure messages.
    const std::string& Log() const { return m_log; }

    // The next line that starts with the prefix (lines before it are passed
    // over), calling `idle` between short waits; false when the time runs
    // out or the peer's output ends first.
    bool WaitFor(const std::string& prefix, std::string* line, double seconds,
                 const std::function<void()>& idle = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (TakeLine(line))
                if (line->starts_with(prefix)) return true;
            if (m_ended || std::chrono::steady_clock::now() > deadline) return false;
            if (idle) idle();
            pollfd entry{m_output, POLLIN, 0};
            if (poll(&entry, 1, idle ? 1 : 10) > 0) Read();
        }
    }

private:
    bool TakeLine(std::string* line)
    {
        const size_t end = m_pending.find('\n');
        if (end == std::string::npos) return false;
        *line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return true;
    }
    void Read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t count = read(m_output, chunk, sizeof chunk);
            if (count > 0) {
                m_pending.append(chunk, static_cast<size_t>(count));
                m_log.append(chunk, static_cast<size_t>(count));
                continue;
            }
            if (count == 0) m_ended = true;
            return;
        }
    }

    pid_t m_child = -1;
    int m_output = -1;
    bool m_ended = false;
    std::string m_pending;
    std::string m_log;
};

}  // namespace peer_process
