// The platform layer of the program's own platform. Every name goes through the wide
// (UTF-16) interfaces: the ANSI ones hand back a best-fit form of a name that the code
// page lacks (U+FF3C, a full-width backslash, comes back as a real backslash; Ā as A),
// which would open another file than the one listed. Inside the program a name is the
// UTF-8 form of its UTF-16 text, as the header says; the console shows the ANSI form.
#include "platform/file_search.h"

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// ---- Names: the open form (UTF-8, lone surrogates kept) and UTF-16 ----

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// A surrogate pair becomes its one character; a surrogate without its partner, which
// a Windows name may hold, keeps a form of its own so that the name still opens.
std::string OpenFormOf(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* at = wide; *at != L'\0'; ++at) {
        const unsigned unit = static_cast<unsigned>(*at);
        const unsigned next = static_cast<unsigned>(at[1]);
        if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++at;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// The lead byte of a character of two, three or four bytes: which of its bits say so,
// and the smallest character that needs that many (a longer form is no open form).
struct LeadByte {
    unsigned mask;
    unsigned marker;
    std::size_t length;
    unsigned smallest;
};
constexpr LeadByte kLeadBytes[] = {
    {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};

// Decodes one character of the open form at `at`, or returns false (and leaves `at`)
// when the bytes there are not one: too short, a stray continuation byte, an overlong
// form, or beyond U+10FFFF.
bool DecodeOne(const std::string& text, std::size_t& at, unsigned& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(at) < 0x80) {
        codePoint = byte(at++);
        return true;
    }
    for (const LeadByte& lead : kLeadBytes) {
        if ((byte(at) & lead.mask) != lead.marker) continue;
        if (at + lead.length > text.size()) return false;
        unsigned value = byte(at) & ~lead.mask & 0xFF;
        for (std::size_t i = 1; i < lead.length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80) return false;
            value = (value << 6) | (byte(at + i) & 0x3F);
        }
        if (value < lead.smallest || value > 0x10FFFF) return false;
        codePoint = value;
        at += lead.length;
        return true;
    }
    return false;
}

void AppendUtf16(std::wstring& out, unsigned codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<wchar_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

// The UTF-16 name of an open form. False for bytes that no name has as its open form
// (never guessed at: a guess could name another file), among them the two halves of a
// surrogate pair written one by one, since the pair's open form is its one character.
bool WideOf(const std::string& text, std::wstring& wide) {
    wide.clear();
    unsigned previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        unsigned codePoint = 0;
        if (!DecodeOne(text, at, codePoint)) return false;
        if (IsHighSurrogate(previous) && IsLowSurrogate(codePoint)) return false;
        AppendUtf16(wide, codePoint);
        previous = codePoint;
    }
    return true;
}

// For the console: a byte that is no character shows as '?'.
std::wstring WideForDisplay(const std::string& text) {
    std::wstring wide;
    for (std::size_t at = 0; at < text.size();) {
        unsigned codePoint = 0;
        if (DecodeOne(text, at, codePoint)) {
            AppendUtf16(wide, codePoint);
        } else {
            wide += L'?';
            ++at;
        }
    }
    return wide;
}

// ---- Names that do not lead to a file of the directory ----

bool EqualsAsciiIgnoringCase(const std::wstring& text, const wchar_t* word) {
    std::size_t i = 0;
    for (; word[i] != L'\0'; ++i) {
        if (i == text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != word[i]) return false;
    }
    return i == text.size();
}

// COM and LPT with a digit 1 to 9, or a superscript one, two or three.
bool IsNumberedPort(const std::wstring& base) {
    if (base.size() != 4) return false;
    const wchar_t digit = base[3];
    const bool numbered =
        (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
    return numbered && (EqualsAsciiIgnoringCase(base.substr(0, 3), L"COM") ||
                        EqualsAsciiIgnoringCase(base.substr(0, 3), L"LPT"));
}

// The last component of `path`: what follows its last separator or drive colon.
std::wstring LastComponent(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? path : path.substr(end + 1);
}

// A reserved device name opens the device in every directory, whatever its extension
// and with trailing blanks: AUX.HMP is the serial port, NUL.MTF the null device.
bool IsReservedDevice(const std::wstring& component) {
    std::wstring base = component.substr(0, component.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN",    L"AUX",
                                              L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (EqualsAsciiIgnoringCase(base, device)) return true;
    return IsNumberedPort(base);
}

// Windows drops trailing dots and blanks from a path's last component, so a listed
// name that ends in one ("x.HMP.") would open another file ("x.HMP").
bool EndsInDotOrBlank(const std::wstring& component) {
    return !component.empty() && (component.back() == L'.' || component.back() == L' ');
}

// The UTF-16 path of a file that may be opened: false for bytes that name no file, a
// reserved device, and a last component that Windows would open under another name.
bool OpenablePath(const std::string& path, std::wstring& wide) {
    if (!WideOf(path, wide)) return false;
    const std::wstring component = LastComponent(wide);
    return !IsReservedDevice(component) && !EndsInDotOrBlank(component);
}

// Opens a disk file, never anything else: a handle to a pipe, a console or another
// device is closed again before a byte goes through it.
HANDLE OpenDiskFile(const std::string& path, DWORD access, DWORD disposition) {
    std::wstring wide;
    if (!OpenablePath(path, wide)) return INVALID_HANDLE_VALUE;
    // The sharing of the C runtime's own fopen.
    const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// A stream over `handle`, which it then owns; null (and the handle closed) on failure.
std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd); // closes the handle too
    return file;
}

// ---- The command line ----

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

// ---- File identity ----

// The volume's serial number and the file's index on it.
bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return false;
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return true;
}

// What a name tells of the file it leads to.
enum class PathIdentity { Known, NoFile, Unknown };

// Asks for no access at all, so that a file that another program holds open, or a
// directory, still answers; nothing of it is read or changed. A name that can open
// nothing (a device, bytes that are no name) leads to no file of the directory.
PathIdentity IdentityOfPath(const std::string& path, FileIdentity& identity) {
    std::wstring wide;
    if (!OpenablePath(path, wide)) return PathIdentity::NoFile;
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PathIdentity::NoFile
                   : PathIdentity::Unknown;
    }
    // A device behind a link is no disk file, and OpenOutput refuses it as such.
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const bool known = disk && IdentityOf(handle, identity);
    CloseHandle(handle);
    if (!disk) return PathIdentity::NoFile;
    return known ? PathIdentity::Known : PathIdentity::Unknown;
}

constexpr DWORD kDirectoryAttribute = 0x10; // FILE_ATTRIBUTE_DIRECTORY

SearchEntry EntryOf(const WIN32_FIND_DATAW& found) {
    return {OpenFormOf(found.cFileName), 0, (found.dwFileAttributes & kDirectoryAttribute) != 0};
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

SearchResult FindMatches(const std::string& fileSpec) {
    SearchResult result;
    std::vector<SearchEntry>& matches = result.entries;
    std::wstring wide;
    if (!WideOf(fileSpec, wide) || wide.empty()) return result;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return result; // no match, or no such directory
    // The first entry comes with FindFirstFileW itself. FindNextFileW fails at the end
    // (ERROR_NO_MORE_FILES), and any other failure ends the search the same way.
    do {
        matches.push_back(EntryOf(found));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

// The identity and the size are taken from the handle before the stream is made on it.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    const HANDLE handle = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return input;
    LARGE_INTEGER size;
    if (!IdentityOf(handle, input.identity)) {
        CloseHandle(handle);
        return input;
    }
    if (GetFileSizeEx(handle, &size) && size.QuadPart <= LONG_MAX)
        input.size = static_cast<long>(size.QuadPart);
    input.stream = StreamOf(handle, _O_RDONLY | _O_BINARY, "rb");
    return input;
}

// A name that leads to no file cannot be the input; one whose identity cannot be told
// counts as the input, since emptying it could destroy the design being read.
OutputFile LookAtOutput(const InputFile& input, const std::string& path) {
    OutputFile output;
    FileIdentity named;
    const PathIdentity found = IdentityOfPath(path, named);
    output.isInput =
        found == PathIdentity::Unknown || (found == PathIdentity::Known && named == input.identity);
    return output;
}

// Created or emptied, as fopen's "w" does; text mode, so that a line ends in CR LF.
std::FILE* OpenOutput(const std::string& path, OutputFile&) {
    return StreamOf(OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS), _O_TEXT, "w");
}

char PathSeparator() { return '\\'; }

// A byte 10xxxxxx continues a character; any other byte begins one.
std::size_t LastCharactersStart(std::string_view name, std::size_t count) {
    std::size_t start = name.size();
    for (std::size_t found = 0; found < count; ++found) {
        if (start == 0) return 0;
        --start;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
    }
    return start;
}

// No best fit: a character that the code page lacks shows as '?', never as a look-alike.
// A UTF-8 code page holds every character.
std::string DisplayForm(const std::string& path) {
    const std::wstring wide = WideForDisplay(path);
    if (wide.empty()) return "";
    const UINT codePage = GetACP();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* substitute = codePage == CP_UTF8 ? nullptr : "?";
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                           substitute, nullptr);
    std::string shown(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(codePage, flags, wide.data(), wideLength, shown.data(), length,
                            substitute, nullptr);
    return shown;
}

// Windows has no signal for a console that has gone away: a write to it just fails.
void IgnoreBrokenPipe() {}

SearchResults FindMatchesOfEach(std::span<const char* const> fileSpecs) {
    SearchResults results;
    for (std::uint32_t index = 0; index < fileSpecs.size(); ++index) {
        SearchResult found = FindMatches(fileSpecs[index]);
        for (SearchEntry& entry : found.entries) {
            entry.fileSpecNumber = index;
            results.entries.push_back(std::move(entry));
        }
        if (!found.listError.empty()) results.listErrors.push_back({index, found.listError});
    }
    return results;
}

// Nothing to do: the C runtime keeps descriptors 0 to 2 for the console streams from
// its start, also when the program was started without them.
void OpenClosedStandardStreams() {}
