/*
 * Passes bytes on to the console and notes whether they left a line open.
 */
#include "writers/console_sink.h"

void PutConsoleText(ConsoleSink& console, const char* text, std::size_t length) {
    std::fwrite(text, 1, length, console.stream);
    if (length > 0) console.lineOpen = text[length - 1] != '\n';
}
