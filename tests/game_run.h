// Running a built program as the tests do: the game (QM_EXE) headless, or a build tool, with its
// arguments handed over as they are (no shell between: a path with spaces or quotes stays one
// argument), no input, its output dropped and what it says on stderr kept.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/save_folder.h"

namespace qm::testing {

struct ProgramExit {
    bool exited = false;  // ended by itself (not by a signal)
    int status = -1;      // its exit status when it did
    std::string err;      // all it wrote to stderr
};

// Runs the program with the arguments, in `cwd` when one is given, and waits for it.
inline ProgramExit run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd = {}) {
    ProgramExit result;
    // Everything the child needs is made before the fork: after it only plain system calls.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string dir = cwd.string();

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        result.err = "cannot make a pipe";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        result.err = "cannot fork";
        return result;
    }
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(devNull, STDOUT_FILENO) < 0 ||
            ::dup2(pipeFds[1], STDERR_FILENO) < 0)
            ::_exit(127);
        ::close(pipeFds[0]);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) result.err.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipeFds[0]);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return result;
    result.exited = WIFEXITED(raw);
    result.status = result.exited ? WEXITSTATUS(raw) : -1;
    return result;
}

// Runs the game with these arguments, headless and with a save folder inside `folder`, unless the
// arguments already say --headless or name a --save-dir of their own.
inline ProgramExit run_game(const std::filesystem::path& folder, std::vector<std::string> args,
                            const std::filesystem::path& cwd = {}) {
    const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    if (!has("--headless")) args.insert(args.begin(), "--headless");
    if (!has("--save-dir")) args.insert(args.end(), {"--save-dir", (folder / "save").string()});
    return run_program(QM_EXE, args, cwd);
}

// The text's lines, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace qm::testing
