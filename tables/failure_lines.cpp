/*
 * Turns a FailureLine into its fixed text by using the enumerator as an array index.
 */
#include "tables/failure_lines.h"

namespace {

// Rows must keep the enum's order; a missing last row would be a null pointer.
constexpr const char* kFailureTexts[FailureLineCount] = {
    /* InputOpenFail */ "Input File Open Fail",
    /* OutputOpenFail */ "Output File Open Fail",
    /* OutputIsInput */ "Output File Is Input File",
    /* TextOpenFail */ "Text File Open Fail",
    /* InputReadFail */ "Input File Read Fail",
    /* OutputWriteFail */ "Output File Write Fail",
    /* TextWriteFail */ "Text File Write Fail",
};

} // namespace

const char* FailureText(FailureLine line) { return kFailureTexts[line]; }
