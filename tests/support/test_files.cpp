#include "tests/support/test_files.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace test_files {

TempDir::TempDir() {
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path = std::filesystem::temp_directory_path() /
           ("vorlis-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string PlatformText(const std::string& text) {
#ifdef _WIN32
    std::string converted;
    for (char c : text) converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
#else
    return text;
#endif
}

namespace {

#ifdef _WIN32
std::string Quote(const std::string& arg) { return "\"" + arg + "\""; }
#else
// Single quotes keep every byte but the single quote itself from the shell.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
#endif

} // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& directory) {
    // Beside the directory, not in it, so that no search of the run can see it.
    const std::filesystem::path outputFile = directory.string() + ".stdout";
    std::string command = "cd " + Quote(directory.string()) + " && " + Quote(program);
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " > " + Quote(outputFile.string());
#ifdef _WIN32
    command = "\"" + command + "\""; // cmd /c strips one pair of outer quotes
#endif
    const int raw = std::system(command.c_str());
#ifdef _WIN32
    const int status = raw;
#else
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    RunResult result{ReadFile(outputFile), status};
    std::filesystem::remove(outputFile);
    return result;
}

RunResult RunVorlis(const std::vector<std::string>& args, const std::filesystem::path& directory) {
    return RunProgram(VORLIS_EXE_PATH, args, directory);
}

} // namespace test_files
