#include "tests/support/test_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace test_files {

// Test programs run side by side (CTest's jobs) and share the temporary folder: a name
// counts only once this process has made its folder, never when another made it first.
TempDir::TempDir() {
    static std::atomic<int> serial{0};
    static const unsigned processMark = std::random_device{}();
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    for (;;) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = parent / ("vorlis-test-" + std::to_string(stamp) + "-" +
                         std::to_string(processMark) + "-" + std::to_string(serial++));
        if (std::filesystem::create_directory(path)) return; // throws when it cannot be made
    }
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

// Under Wine, tmpfile fails now and then while other test programs make theirs: the
// name that it picks is taken. Another try picks another name.
std::FILE* TempStream() {
    for (int attempt = 0; attempt < 100; ++attempt)
        if (std::FILE* stream = std::tmpfile()) return stream;
    throw std::runtime_error("no temporary stream could be made");
}

std::FILE* StreamOf(const std::string& bytes) {
    std::FILE* stream = TempStream();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

std::string ContentOf(std::FILE* stream) {
    std::string text;
    std::rewind(stream);
    for (int c = std::getc(stream); c != EOF; c = std::getc(stream))
        text.push_back(static_cast<char>(c));
    return text;
}

std::string Letters(std::size_t count) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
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
// One argument as the C runtime's command-line parser splits it again: backslashes
// count double only where they stand before a double quote. (The command goes
// through cmd.exe as well, so an argument must not hold '"' or '%'.)
std::string Quote(const std::string& arg) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// A path from a build tree on Linux begins at the Unix root, which Wine shows as
// drive Z:.
std::string NativePath(const std::string& path) {
    std::filesystem::path native = path.starts_with('/') ? "Z:" + path : path;
    return native.make_preferred().string();
}

// The directory may lie on another drive than the current one.
std::string ChangeDirectory(const std::filesystem::path& directory) {
    return "cd /d " + Quote(NativePath(directory.string()));
}

// cmd /c drops the first and the last double quote of a command that begins with
// one, so the whole command gets a pair of its own.
std::string ShellCommand(const std::string& command) { return "\"" + command + "\""; }

int ExitStatus(int raw) { return raw; }

// The command is UTF-8 and goes through the wide interface, so that a name the ANSI
// code page lacks reaches the program as it was written.
int RunShell(const std::string& command) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide.data(), length);
    return _wsystem(wide.c_str());
}
#else
// Single quotes keep every byte but the single quote itself from the shell.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string NativePath(const std::string& path) { return path; }

std::string ChangeDirectory(const std::filesystem::path& directory) {
    return "cd " + Quote(directory.string());
}

std::string ShellCommand(const std::string& command) { return command; }

int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

int RunShell(const std::string& command) { return std::system(command.c_str()); }
#endif

} // namespace

std::filesystem::path ConsoleFileOf(const std::filesystem::path& directory) {
    return directory.string() + ".stdout";
}

SearchResult FindMatches(const std::string& fileSpec) {
    const char* const only[] = {fileSpec.c_str()};
    SearchResults found = FindMatchesOfEach(only);
    SearchResult result;
    result.entries = std::move(found.entries);
    if (!found.listErrors.empty()) result.listError = std::move(found.listErrors.front().reason);
    return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& directory) {
    // Beside the directory, not in it, so that no search of the run can see them.
    const std::filesystem::path outputFile = ConsoleFileOf(directory);
    const std::filesystem::path errorsFile = directory.string() + ".stderr";
    std::string command = ChangeDirectory(directory) + " && " + Quote(NativePath(program));
    // Appended piece by piece: `" " + Quote(arg)` sets off a false -Wrestrict in g++ 12 -O3.
    for (const std::string& arg : args) command.append(" ").append(Quote(arg));
    command.append(" > ").append(Quote(outputFile.string()));
    command.append(" 2> ").append(Quote(errorsFile.string()));
    const int status = ExitStatus(RunShell(ShellCommand(command)));
    RunResult result{ReadFile(outputFile), status, ReadFile(errorsFile)};
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorsFile);
    return result;
}

const char* VorlisPath() { return VORLIS_EXE_PATH; }

RunResult RunVorlis(const std::vector<std::string>& args, const std::filesystem::path& directory) {
    return RunProgram(VorlisPath(), args, directory);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '|', PathSeparator());
    return path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> PathLines(const std::string& output) {
    std::vector<std::string> paths;
    for (std::string& line : Lines(output)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '<') paths.push_back(std::move(line));
    }
    return paths;
}

std::string UsageScreen() {
    return PlatformText("\n"
                        "Vorlis.EXE Alpha 8\n"
                        "\n"
                        "Vorlis is a utility to convert HMP files to a text-based format\n"
                        "Usage: Vorlis [/t] \"filespec\"\n"
                        "\n"
                        "  filespec     Name of file, or filename with wildcards to convert from "
                        ".HMP to\n"
                        "               .MTF format\n"
                        "\n"
                        "  /t           Also create a .TXT file containing fluff text.\n"
                        "\n");
}

} // namespace test_files
