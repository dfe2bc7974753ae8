# The time that every entry of a package carries, in seconds since 1970 UTC.

# Sets the environment's SOURCE_DATE_EPOCH, unless the caller has set it, to the date
# of the last commit of `source_dir` (see below).
function(vorlis_default_source_date_epoch source_dir changelog)
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        vorlis_source_date_epoch(${source_dir} ${changelog} epoch)
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
endfunction()

# The date of the last commit of `source_dir`, as `git log -1 --format=%ct` gives it;
# without git, or outside a checkout of its own (a source tarball), the date of the
# newest entry of `changelog`, which is what Debian takes.
function(vorlis_source_date_epoch source_dir changelog result)
    find_program(git_program git)
    if(git_program)
        execute_process(COMMAND ${git_program} -C ${source_dir} rev-parse --show-toplevel
            OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${git_program} -C ${source_dir} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        file(REAL_PATH "${source_dir}" source_dir)
        if(top AND epoch MATCHES "^[0-9]+$")
            file(REAL_PATH "${top}" top)
            if(top STREQUAL source_dir)
                set(${result} ${epoch} PARENT_SCOPE)
                return()
            endif()
        endif()
    endif()
    file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" date "${trailer}")
    vorlis_rfc2822_epoch("${date}" epoch)
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()

# A date as a changelog writes it, "Wed, 23 Dec 2026 12:00:00 +0000", in seconds since
# 1970 UTC.
function(vorlis_rfc2822_epoch date result)
    set(pattern "^[A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    string(APPEND pattern "([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    if(NOT date MATCHES "${pattern}")
        message(FATAL_ERROR "Not a changelog date: \"${date}\"")
    endif()
    # The parts as numbers without leading zeros, which math() would not take as decimal.
    set(names day month_name year hour minute second sign offset_hours offset_minutes)
    foreach(i RANGE 1 9)
        math(EXPR index "${i} - 1")
        list(GET names ${index} name)
        set(${name} "${CMAKE_MATCH_${i}}")
    endforeach()
    foreach(name day hour minute second offset_hours offset_minutes)
        string(REGEX REPLACE "^0([0-9])" "\\1" ${name} "${${name}}")
    endforeach()
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months "${month_name}" month)
    if(month LESS 0)
        message(FATAL_ERROR "Not a changelog date: \"${date}\"")
    endif()
    math(EXPR month "${month} + 1")
    # Days since 1970-01-01 in the proleptic Gregorian calendar, counted in years that
    # begin on 1 March, so that a leap day is the last day of its year.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR month_from_march "(${month} + 9) % 12")
    math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR offset "${offset_hours} * 3600 + ${offset_minutes} * 60")
    if(sign STREQUAL "-")
        math(EXPR offset "0 - ${offset}")
    endif()
    math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - ${offset}")
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()
