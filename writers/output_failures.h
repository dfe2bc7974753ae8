// How a failed output is found and reported, for the MTF and the TXT file alike.
#pragma once

#include <cstdio>

#include "platform/files.h"

// Flushes and closes `out` (an open stream). Returns whether everything written to it reached the
// file. The last flush is made and checked before the close, since some C runtimes
// report its failure only to fflush, and the stream's error indicator covers the
// writes before it.
bool CloseAndCheck(FileStream& out);

// Writes the failure line `line` (ending in "\n") on `console`. When the console's
// last byte for the file was no line end (`lineOpen`: an echo that ended inside a
// line), that line is ended first: glued to the end of the fluff text, the failure
// would read as part of it, and whoever looks for whole lines would miss it.
// `lineOpen` is false afterwards.
void PutFailureLine(std::FILE* console, const char* line, bool& lineOpen);
