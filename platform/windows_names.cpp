// The name rules are plain functions over the text, so that the tests can call them
// directly; only the short-name check, at the end, asks the system.
#include "platform/windows_names.h"

#include <cstddef>
#include <windows.h>

namespace {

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

} // namespace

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

std::wstring OneUnitPerCharacter(const std::wstring& wide, wchar_t substitute) {
    std::wstring out;
    out.reserve(wide.size());
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const bool pair = at + 1 < wide.size() &&
                          IsHighSurrogate(static_cast<unsigned>(wide[at])) &&
                          IsLowSurrogate(static_cast<unsigned>(wide[at + 1]));
        out += pair ? substitute : wide[at];
        if (pair) ++at;
    }
    return out;
}

std::wstring LastComponent(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? path : path.substr(end + 1);
}

bool IsReservedDevice(const std::wstring& component) {
    std::wstring base = component.substr(0, component.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN",    L"AUX",
                                              L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (EqualsAsciiIgnoringCase(base, device)) return true;
    return IsNumberedPort(base);
}

bool EndsInDotOrBlank(const std::wstring& component) {
    return !component.empty() && (component.back() == L'.' || component.back() == L' ');
}

bool OpenablePath(const std::string& path, std::wstring& wide) {
    if (!WideOf(path, wide)) return false;
    const std::wstring component = LastComponent(wide);
    return !IsReservedDevice(component) && !EndsInDotOrBlank(component);
}

// A search for the name itself, without wildcards, finds the one file that it opens,
// by its own name or by its short one, and tells the file's own name.
bool ReachesAnotherFileByShortName(const std::string& path) {
    std::wstring wide;
    if (!WideOf(path, wide) || wide.empty()) return false;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    const std::wstring requested = LastComponent(wide);
    // Letter case as the file system compares it, not only ASCII's.
    return CompareStringOrdinal(requested.c_str(), static_cast<int>(requested.size()),
                                found.cFileName, -1, TRUE) != CSTR_EQUAL;
}
