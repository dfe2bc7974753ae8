// Writes N benchmark designs into a directory: make_designs DIRECTORY N
#include <cstdio>
#include <cstdlib>

#include "bench/bench_designs.h"

int main(int argc, char** argv) {
    const int count = argc == 3 ? std::atoi(argv[2]) : -1;
    if (count < 0) {
        std::fprintf(stderr, "usage: make_designs DIRECTORY N\n");
        return 2;
    }
    bench::WriteBenchDesigns(argv[1], count);
    return 0;
}
