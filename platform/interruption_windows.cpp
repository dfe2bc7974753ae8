#include "platform/interruption.h"

#include <atomic>
#include <cwchar>
#include <string>
#include <windows.h>

#include "platform/windows_names.h"

namespace {

// At most an MTF and a TXT file are written at once; a few more places cost nothing.
constexpr int kPlaces = 4;
constexpr std::size_t kLongestName = 4096;

// Set aside for the handler, which runs on a thread of its own while the program
// goes on: a place's name is written before it is armed, and it is disarmed before
// the name changes.
wchar_t watchedNames[kPlaces][kLongestName];
std::atomic<bool> armed[kPlaces];

// Ctrl+C, Ctrl+Break and a closed console: each watched file is marked for removal
// (it was created to allow that, and goes once the ending process closes it), and the
// next handler, the system's, ends the program as it would have.
BOOL WINAPI RemoveNewFiles(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
        for (int place = 0; place < kPlaces; ++place)
            if (armed[place]) DeleteFileW(watchedNames[place]);
    return FALSE;
}

void InstallHandlerOnce() {
    static const bool installed = SetConsoleCtrlHandler(RemoveNewFiles, TRUE) != 0;
    (void)installed;
}

} // namespace

int WatchNewFile(const std::string& newPath) {
    InstallHandlerOnce();
    std::wstring wide;
    if (!WideOf(newPath, wide) || wide.size() >= kLongestName) return -1;
    for (int place = 0; place < kPlaces; ++place) {
        if (armed[place]) continue;
        std::wmemcpy(watchedNames[place], wide.c_str(), wide.size() + 1);
        armed[place] = true;
        return place;
    }
    return -1;
}

void ForgetNewFile(int watch) {
    if (watch >= 0) armed[watch] = false;
}
