# Builds with clang, for the fuzz target (libFuzzer is clang's) and the line-coverage
# report (clang's source-based coverage). Takes the plain clang++ on the PATH, or else
# the newest versioned one that Debian installs; set CMAKE_CXX_COMPILER to choose
# another.
if(NOT CMAKE_CXX_COMPILER)
    find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-16 clang++-15 clang++-14 REQUIRED)
endif()
