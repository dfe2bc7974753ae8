#include "platform/windows_errors.h"

#include <string_view>
#include <windows.h>

#include "platform/windows_names.h"

bool IsNothingToList(unsigned long error) {
    switch (error) {
    case ERROR_NO_MORE_FILES:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:    // the folder part names a file
    case ERROR_INVALID_NAME: // so under Wine, or a character that no name holds
        return true;
    default:
        return false;
    }
}

bool IsNameTooLong(unsigned long error) { return error == ERROR_FILENAME_EXCED_RANGE; }

std::wstring TrimmedMessage(std::wstring message) {
    while (!message.empty() &&
           std::wstring_view(L". \r\n").find(message.back()) != std::wstring_view::npos)
        message.pop_back();
    return message;
}

// In the language that the system chooses for its user, as its own tools speak.
std::string SystemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? TrimmedMessage(std::wstring(text, length)) : L"";
    if (text != nullptr) LocalFree(text);
    if (message.empty()) return "error " + std::to_string(error);
    return OpenFormOf(message.c_str());
}
