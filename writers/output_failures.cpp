#include "writers/output_failures.h"

bool CloseAndCheck(FileStream& out) {
    bool written = std::fflush(out.get()) == 0;
    if (std::ferror(out.get()) != 0) written = false;
    if (!out.Close()) written = false;
    return written;
}

void PutFailureLine(std::FILE* console, const char* line, bool& lineOpen) {
    if (lineOpen) std::fputc('\n', console);
    std::fputs(line, console);
    lineOpen = false;
}
