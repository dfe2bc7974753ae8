#include "driver/batch.h"

int main(int argc, char** argv) { return RunCommandLine(argc, argv); }
