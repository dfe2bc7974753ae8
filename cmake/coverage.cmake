# The line-coverage report of a coverage build: the test coverage_clear empties
# profiles/ before any test that counts, and coverage_report, after the last of them,
# merges what they counted and writes coverage/ in the build tree: summary.txt (lines,
# functions and regions per file), lines.txt (every line with its count),
# uncovered.txt (the lines that nothing reached, per file) and html/. The report takes
# in the library's sources only: not the tests, the fuzz target, the benchmarks, the
# example generator or main().
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The coverage build needs clang: use the coverage preset")
endif()
string(REGEX MATCH "^[0-9]+" llvm_major ${CMAKE_CXX_COMPILER_VERSION})
find_program(VORLIS_LLVM_PROFDATA NAMES llvm-profdata-${llvm_major} llvm-profdata REQUIRED)
find_program(VORLIS_LLVM_COV NAMES llvm-cov-${llvm_major} llvm-cov REQUIRED)

# Every program whose runs are counted; the report reads the counts' meaning from them.
get_property(test_programs GLOBAL PROPERTY VORLIS_TEST_PROGRAMS)
set(counted_programs vorlis vorlis_fuzz_replay ${test_programs})
list(TRANSFORM counted_programs REPLACE "(.+)" "$<TARGET_FILE:\\1>")
list(JOIN counted_programs "\n" program_lines)
set(program_list ${CMAKE_BINARY_DIR}/coverage_programs.txt)
file(GENERATE OUTPUT ${program_list} CONTENT "${program_lines}\n")

add_test(NAME coverage_clear COMMAND ${CMAKE_COMMAND} -E rm -rf ${VORLIS_PROFILE_DIR})
set_tests_properties(coverage_clear PROPERTIES FIXTURES_SETUP vorlis_coverage)
add_test(NAME coverage_report
    COMMAND ${CMAKE_COMMAND}
        -DPROFDATA=${VORLIS_LLVM_PROFDATA}
        -DLLVM_COV=${VORLIS_LLVM_COV}
        -DPROFILE_DIR=${VORLIS_PROFILE_DIR}
        -DPROGRAM_LIST=${program_list}
        -DREPORT_DIR=${CMAKE_BINARY_DIR}/coverage
        -P ${CMAKE_CURRENT_LIST_DIR}/coverage-report.cmake)
set_tests_properties(coverage_report PROPERTIES FIXTURES_CLEANUP vorlis_coverage)
