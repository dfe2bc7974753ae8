#pragma once

#include <cstdint>
#include <cstdio>

#include "hmp/byte_reader.h"
#include "writers/console_sink.h"

// Copies the fluff text, from where `in` stands (the fluff text's first byte) to the
// end of the input, to the text file `txt` and, the same text, to the console, turning
// each CR (with the byte after it) and each full stop into a line end. `inputSize` is
// the input's size as measured when it was opened (negative when that failed); the
// last byte of the file is never written. `in` must have read from the file's first
// byte, so that its bytesRead tells where it stands. Without a size nothing is known to
// be fluff text: nothing is written. Returns the reason of the first failed write to `txt` (platform/errors.h),
// 0 for none; a failed write without a reason shows on the stream's error indicator.
// Leaves `txt` open.
int WriteFluffText(ByteReader& in, std::int64_t inputSize, std::FILE* txt, ConsoleSink& console);
