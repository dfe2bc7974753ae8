/*
 * Closes an output while collecting why it failed, and prints a failure line on the console and,
 * where one is set, on the error stream too.
 */
#include "writers/output_failures.h"

#include "platform/errors.h"

bool CloseAndCheck(FileStream& out, int& error) {
    // A failed write leaves the stream's error indicator; with nothing called since,
    // the reason is still the last one met.
    const bool failedBefore = std::ferror(out.get()) != 0;
    // Taken before fflush, which could overwrite the system's last error.
    int reason = failedBefore ? LastStreamError() : 0;
    const bool flushed = std::fflush(out.get()) == 0;
    if (!flushed) reason = LastStreamError();
    const bool closed = out.Close();
    // A close that fails after an earlier failure does not replace the reason already taken.
    if (!closed && flushed && !failedBefore) reason = LastStreamError();
    const bool written = !failedBefore && flushed && closed;
    // A reason that the caller already holds is kept, whatever flush or close met.
    if (!written && error == 0) error = reason;
    return written;
}

void PutFailureLine(const FileConsole& console, const char* line, int error, bool& lineOpen) {
    if (lineOpen) std::fputc('\n', console.stream);
    std::fputs(line, console.stream);
    std::fputc('\n', console.stream);
    lineOpen = false;
    if (console.errors == nullptr) return;
    std::fflush(console.stream);
    if (error == 0) {
        std::fprintf(console.errors, "vorlis: \"%s\": %s\n", console.shownPath, line);
        return;
    }
    std::fprintf(console.errors, "vorlis: \"%s\": %s: %s\n", console.shownPath, line,
                 ErrorText(error).c_str());
}
