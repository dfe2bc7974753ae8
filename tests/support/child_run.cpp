/*
 * Starts a program in a forked child and gathers its two output streams and its wait status.
 * RunInDirectory does the whole run: the child sets up its descriptors and directory and becomes
 * the program, while the parent polls until it ends or the limit passes, then reads the files.
 * ExecVorlisIn is only the last step, for callers that fork by themselves.
 */
#include "tests/support/child_run.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/test_files.h"

namespace child_run {

namespace fs = std::filesystem;

ChildRun RunInDirectory(const std::vector<std::string>& argv, const fs::path& dir,
                        const ChildOptions& options) {
    const fs::path consoleFile =
        options.consoleFile.empty() ? fs::path(dir.string() + ".stdout") : options.consoleFile;
    const fs::path errorsFile =
        options.errorsFile.empty() ? fs::path(dir.string() + ".stderr") : options.errorsFile;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    ChildRun run;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0); // so that a hung run is killed with everything it started
        std::signal(SIGPIPE, SIG_DFL);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Sharing one descriptor gives both streams one file offset; a second open would start at
        // 0 and overwrite the first stream's text.
        const int err = errorsFile == consoleFile
                            ? dup(out)
                            : open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are opened before chdir, so relative paths still count from the parent's
        // directory. _exit leaves the test process's copied stdio buffers unflushed.
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        if (options.inChild && !options.inChild()) _exit(125);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    // waitpid gives 0 while the child still runs.
    while (waitpid(child, &run.waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            // The negative pid names the group made by setpgid; the waitpid after it reaps the
            // child and records the signal.
            kill(-child, SIGKILL);
            waitpid(child, &run.waitStatus, 0);
            break;
        }
        if (options.whileRunning) options.whileRunning();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    run.console = test_files::ReadFile(consoleFile);
    run.errors = test_files::ReadFile(errorsFile);
    // Only files at the default paths are removed; a caller's own stay.
    if (options.consoleFile.empty()) fs::remove(consoleFile);
    if (options.errorsFile.empty()) fs::remove(errorsFile);
    return run;
}

void ExecVorlisIn(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(test_files::VorlisPath())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(test_files::VorlisPath(), argv.data());
    _exit(127);
}

} // namespace child_run
