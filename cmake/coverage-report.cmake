# Run by the test coverage_report (cmake/coverage.cmake): merges the profiles of every
# counted run and writes the report. Fails when no run left a profile.
file(GLOB profiles ${PROFILE_DIR}/*.profraw)
if(NOT profiles)
    message(FATAL_ERROR "No profiles in ${PROFILE_DIR}: no counted test has run")
endif()
file(REMOVE_RECURSE ${REPORT_DIR})
file(MAKE_DIRECTORY ${REPORT_DIR})
set(merged ${REPORT_DIR}/vorlis.profdata)
execute_process(COMMAND ${PROFDATA} merge -sparse ${profiles} -o ${merged}
    COMMAND_ERROR_IS_FATAL ANY)

file(STRINGS ${PROGRAM_LIST} programs)
list(POP_FRONT programs first_program)
list(TRANSFORM programs PREPEND "-object=")
set(library_only
    "-ignore-filename-regex=(^/usr/|/tests/|/fuzz/|/bench/|/examples/|/googletest/|/driver/main\\.cpp$)")
set(cov_args ${first_program} ${programs} -instr-profile=${merged} ${library_only})

execute_process(COMMAND ${LLVM_COV} report ${cov_args}
    OUTPUT_FILE ${REPORT_DIR}/summary.txt COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LLVM_COV} show ${cov_args} -format=text -show-line-counts
    OUTPUT_FILE ${REPORT_DIR}/lines.txt COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LLVM_COV} show ${cov_args} -format=html
    -output-dir=${REPORT_DIR}/html COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LLVM_COV} export ${cov_args} -format=lcov
    OUTPUT_FILE ${REPORT_DIR}/vorlis.lcov COMMAND_ERROR_IS_FATAL ANY)

# uncovered.txt: per source file, the numbers of the lines that have code and a count
# of 0.
file(STRINGS ${REPORT_DIR}/vorlis.lcov records REGEX "^(SF:|DA:[0-9]+,0$)")
set(uncovered "")
set(file_lines "")
set(source "")
foreach(record IN LISTS records ITEMS "SF:")
    if(record MATCHES "^SF:(.*)")
        if(file_lines)
            list(JOIN file_lines " " joined)
            string(APPEND uncovered "${source}: ${joined}\n")
        endif()
        set(source ${CMAKE_MATCH_1})
        set(file_lines "")
    elseif(record MATCHES "^DA:([0-9]+),0$")
        list(APPEND file_lines ${CMAKE_MATCH_1})
    endif()
endforeach()
file(WRITE ${REPORT_DIR}/uncovered.txt "${uncovered}")

file(STRINGS ${REPORT_DIR}/summary.txt total REGEX "^TOTAL")
message("Line coverage of the library (${REPORT_DIR}):\n${total}")
