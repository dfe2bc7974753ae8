// The page's entry: the program as on the command line, which also writes each
// converted design's summary, a line of JSON, into a file of the module's memory file
// system that the page reads after the run (its catalogue and its sheets).
#include <cstdio>

#include "driver/batch.h"
#include "platform/program.h"

namespace {

// Outside the folders of designs, which lie below /work: no search of a run sees it.
constexpr const char* kSummaryFile = "/summaries.jsonl";

} // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments = ReadProgramArguments(argc, argv);
    std::FILE* summaries = std::fopen(kSummaryFile, "w");
    // A line at a time, so that each design's summary is in the file before the next
    // design is opened: the page tells them apart by where each one begins.
    if (summaries != nullptr) std::setvbuf(summaries, nullptr, _IOLBF, 0);
    const int status = RunCommandLine(arguments.count, arguments.values, summaries);
    if (summaries != nullptr) std::fclose(summaries);
    return status;
}
