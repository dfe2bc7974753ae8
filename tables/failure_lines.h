// The lines that report what failed with a file, each after the file's path line on
// the console (and again on standard error). Their texts are the program's own: other
// programs look for them, so they never change.
#pragma once

enum FailureLine {
    InputOpenFail,
    OutputOpenFail,
    OutputIsInput,
    TextOpenFail,
    InputReadFail,
    OutputWriteFail,
    TextWriteFail,
    FailureLineCount
};

const char* FailureText(FailureLine line);
