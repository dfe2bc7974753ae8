#include "writers/output_failures.h"

bool CloseAndCheck(std::FILE* out) {
    bool written = std::fflush(out) == 0;
    if (std::ferror(out) != 0) written = false;
    if (std::fclose(out) != 0) written = false;
    return written;
}

void PutFailureLine(std::FILE* console, const char* line, bool& lineOpen) {
    if (lineOpen) std::fputc('\n', console);
    std::fputs(line, console);
    lineOpen = false;
}
