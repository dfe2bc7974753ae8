# The date that a package's entries carry when there is no commit to take it from: the
# newest changelog entry's, in seconds since 1970 UTC. Run as
#   cmake -DPACKAGING_DIR=... -DWORK_DIR=... -P source_date_epoch_test.cmake
# or with -DDATE=... to convert that one date (which must fail when it is none).
# Expected values are counted by hand: 2000-01-01 is 10957 days after 1970-01-01
# (30 years of 365 days and 7 leap days), 2026-01-01 is 20454 days after it and
# 2028-01-01 is 21184.
include(${PACKAGING_DIR}/source_date_epoch.cmake)
if(DEFINED DATE)
    vorlis_rfc2822_epoch("${DATE}" epoch)
    message(STATUS "${DATE}: ${epoch}")
    return()
endif()

function(expect_epoch date expected)
    vorlis_rfc2822_epoch("${date}" epoch)
    if(NOT epoch EQUAL expected)
        message(SEND_ERROR "\"${date}\" gave ${epoch}, not ${expected}")
    endif()
endfunction()

expect_epoch("Thu, 01 Jan 1970 00:00:00 +0000" 0)
# 10957 days, then 31 in January and 29 in February of a leap year.
expect_epoch("Wed, 01 Mar 2000 00:00:00 +0000" 951868800)
# 20454 + 356 days (11 months of 334 days, and 22), and 12 hours, less 1.5 hours of
# the time zone.
expect_epoch("Wed, 23 Dec 2026 12:00:00 +0000" 1798027200)
expect_epoch("Wed, 23 Dec 2026 12:00:00 +0130" 1798021800)
# A leap day, single digits with leading zeros, a zone west of UTC: 21184 + 59 days,
# and 8:09:09 plus 8 hours.
expect_epoch("Tue, 29 Feb 2028 08:09:09 -0800" 1835453349)
expect_epoch("Sat, 1 Jan 2000 00:00:00 +0000" 946684800) # a day of one digit

# A folder that is not a checkout of its own takes the changelog's date.
set(folder ${WORK_DIR}/not-a-checkout)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/changelog "vorlis (1.0.0-1) unstable; urgency=medium

  * A release.

 -- Someone <someone@example.org>  Wed, 01 Mar 2000 00:00:00 +0000

vorlis (0.9.0-1) unstable; urgency=medium

  * An older release.

 -- Someone <someone@example.org>  Thu, 01 Jan 1970 00:00:00 +0000
")
vorlis_source_date_epoch(${folder} ${folder}/changelog epoch)
if(NOT epoch EQUAL 951868800)
    message(SEND_ERROR "the changelog's newest date gave ${epoch}, not 951868800")
endif()
file(REMOVE_RECURSE ${folder})
