#include "platform/interruption.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// At most an MTF and a TXT file are written at once; a few more places cost nothing.
constexpr int kPlaces = 4;

// Set aside for the handler, which may use nothing but async-signal-safe calls and
// what is here. A place's name is written before it is armed, and it is disarmed
// before the name changes.
char watchedNames[kPlaces][PATH_MAX];
volatile std::sig_atomic_t armed[kPlaces];

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every watched file, then lets the signal end the program as it would have:
// the handler was installed to be reset to the default as it runs, and not to block
// its own signal, so raising it again ends the program at once.
void RemoveNewFilesAndEnd(int signal) {
    const int savedErrno = errno;
    for (int place = 0; place < kPlaces; ++place)
        if (armed[place] != 0) unlink(watchedNames[place]);
    std::raise(signal);
    errno = savedErrno; // reached only where the default is to go on
}

// Once per run, for each signal that ends the program by default and that whoever
// started it did not ask to ignore (nohup ignores SIGHUP, a shell's background job
// SIGINT): those stay ignored.
void InstallHandlersOnce() {
    static const bool installed = [] {
        for (const int signal : kEndingSignals) {
            struct sigaction current;
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction removing = {};
            removing.sa_handler = RemoveNewFilesAndEnd;
            sigemptyset(&removing.sa_mask);
            removing.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigaction(signal, &removing, nullptr);
        }
        return true;
    }();
    (void)installed;
}

} // namespace

int WatchNewFile(const std::string& newPath) {
    InstallHandlersOnce();
    if (newPath.size() >= PATH_MAX) return -1;
    for (int place = 0; place < kPlaces; ++place) {
        if (armed[place] != 0) continue;
        std::memcpy(watchedNames[place], newPath.c_str(), newPath.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        armed[place] = 1;
        return place;
    }
    return -1;
}

void ForgetNewFile(int watch) {
    if (watch < 0) return;
    armed[watch] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
