#include "driver/batch.h"
#include "platform/program.h"

// The arguments come from the platform, in the form that opens files.
int main(int argc, char** argv) {
    const ProgramArguments arguments = ReadProgramArguments(argc, argv);
    return RunCommandLine(arguments.count, arguments.values);
}
