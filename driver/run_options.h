#pragma once

#include <cstdio>

// What the command line asks of every conversion of a run.
struct RunOptions {
    bool writeFluff = false; // "/t": each design's fluff text into its TXT file too
    // Where each converted design's summary goes, a line of JSON (WriteSummaryJson);
    // none from the command line. The page's own entry sets it for its catalogue.
    std::FILE* summaries = nullptr;
};
