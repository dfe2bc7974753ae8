// The new files that a signal ending the program must not leave behind: Ctrl+C,
// a kill (SIGINT, SIGTERM, SIGHUP off Windows; Ctrl+C, Ctrl+Break and a closed console
// on Windows) removes each file that is being written in place of an output, and the
// program then ends as the signal would have ended it. Only a kill that no program can
// catch leaves one (a name beginning with '.', beside the output).
#pragma once

#include <string>

// Watches `newPath` (a file about to be created) until ForgetNewFile: a signal that
// ends the program removes it. The names are kept in memory set aside for them, so
// that the signal's handler needs none. Returns the watch's number, -1 when no place
// is left or the path is too long for one (the file is then not watched).
int WatchNewFile(const std::string& newPath);
// Stops watching: the file has taken its name's place or is gone. -1 does nothing.
void ForgetNewFile(int watch);
