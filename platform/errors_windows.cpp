#include "platform/errors.h"

#include <cstdlib>
#include <windows.h>

#include "platform/paths.h"
#include "platform/windows_names.h"

int LastStreamError() { return static_cast<int>(_doserrno); }

// The system's message in its own language, without the ". \r\n" that ends it, and in
// the console's code page as a path is shown.
std::string ErrorText(int error) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0 || message == nullptr) return "error " + std::to_string(error);
    std::wstring text(message, length);
    LocalFree(message);
    while (!text.empty() && (text.back() == L'.' || text.back() == L' ' || text.back() == L'\r' ||
                             text.back() == L'\n'))
        text.pop_back();
    return DisplayForm(OpenFormOf(text.c_str()));
}
