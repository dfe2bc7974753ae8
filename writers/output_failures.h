// What every output and every failure line needs, whoever writes them.
#pragma once

#include <cstdio>

// Flushes and closes `out`. Returns whether everything written to it reached the
// file. The last flush is made and checked before the close, since some C runtimes
// report its failure only to fflush, and the stream's error indicator covers the
// writes before it.
bool CloseAndCheck(std::FILE* out);

// Writes the failure line `line` (ending in "\n") on `console` so that it stands on a
// line of its own: `lineOpen` tells whether the console's last byte for the file was
// no line end, and is false afterwards.
void PutFailureLine(std::FILE* console, const char* line, bool& lineOpen);
