// The system's own words for why a call failed, for the lines that report a failure.
// Defined beside the files whose calls fail (files_posix.cpp, files_windows.cpp).
#pragma once

#include <string>

// The error of a stream call (a read, write, flush or close) that has just failed, in
// the form that ErrorText reads: errno off Windows; on Windows the system's error code
// that the C runtime met (its _doserrno), 0 where the runtime failed on its own.
int LastStreamError();

// The system's text for `error` (an errno value off Windows, a system error code on
// Windows, as InputFile::error and OutputFile::error hold them), without a full stop or
// line end at its end, in the form the console shows (the ANSI code page on Windows).
std::string ErrorText(int error);
