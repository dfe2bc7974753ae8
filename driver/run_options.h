#pragma once

// What the command line asks of every conversion of a run.
struct RunOptions {
    bool writeFluff = false; // "/t": each design's fluff text into its TXT file too
};
