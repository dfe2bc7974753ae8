#include "platform/program.h"

#include <windows.h>

#include "platform/windows_names.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Splits the command line by the rules of the C runtime's own argument parser:
// argument 0 ends at the first blank or, when quoted, at the next double quote;
// the others end at a blank outside double quotes. 2n backslashes before a double
// quote give n and the quote opens or closes a quoted part, 2n+1 give n and a literal
// quote; two double quotes within a quoted part give one literal quote; other
// backslashes are literal.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> arguments;
    const wchar_t* at = line;
    std::wstring program;
    if (*at == L'"') {
        for (++at; *at != L'\0' && *at != L'"'; ++at) program += *at;
        if (*at == L'"') ++at;
    } else {
        for (; *at != L'\0' && !IsBlank(*at); ++at) program += *at;
    }
    arguments.push_back(program);
    for (;;) {
        while (IsBlank(*at)) ++at;
        if (*at == L'\0') break;
        std::wstring argument;
        bool quoted = false;
        while (*at != L'\0' && (quoted || !IsBlank(*at))) {
            std::size_t backslashes = 0;
            while (*at == L'\\') ++backslashes, ++at;
            if (*at != L'"') {
                argument.append(backslashes, L'\\');
                if (*at != L'\0' && (quoted || !IsBlank(*at))) argument += *at++;
                continue;
            }
            argument.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                argument += L'"';
            } else if (quoted && at[1] == L'"') {
                argument += L'"';
                ++at;
            } else {
                quoted = !quoted;
            }
            ++at;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

} // namespace

// main's argv holds the ANSI form, a best fit of what was typed; the wide command line
// holds what was typed.
ProgramArguments ReadProgramArguments(int, char**) {
    ProgramArguments arguments;
    for (const std::wstring& argument : SplitCommandLine(GetCommandLineW()))
        arguments.rebuilt.push_back(OpenFormOf(argument.c_str()));
    for (std::string& argument : arguments.rebuilt) arguments.pointers.push_back(argument.data());
    arguments.pointers.push_back(nullptr);
    arguments.count = static_cast<int>(arguments.rebuilt.size());
    arguments.values = arguments.pointers.data();
    return arguments;
}

// Windows has no signal for a console that has gone away or a file grown too large:
// the write just fails.
void IgnoreWriteSignals() {}

// Nothing to do: the C runtime keeps descriptors 0 to 2 for the console streams from
// its start, also when the program was started without them.
void OpenClosedStandardDescriptors() {}

// A write to a Windows console or pipe handle waits for room (only the legacy
// PIPE_NOWAIT mode would not), so the C runtime's own streams get every byte.
std::FILE* ConsoleStream() { return stdout; }
std::FILE* ErrorStream() { return stderr; }
