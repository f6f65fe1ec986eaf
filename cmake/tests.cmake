# tradutor_add_gtests(TARGET [WINE_SHARDS N] [PROPERTIES NAME VALUE...])
#
# The tests of the GoogleTest program TARGET, for CTest, with the given test
# properties.
#
# Natively each test is a CTest test of its own, run in a process of its own
# (gtest_discover_tests). Under wine (the Windows build's tests), starting a
# program costs about half a second of a processor, as much as most tests
# take: there the program is N CTest tests instead (TARGET.1 to TARGET.N, by
# default one), each running its share of the program's tests in one process
# (GoogleTest's sharding), N chosen so that each takes well under its
# time-out. The time-out is generous (a share takes 30 to 80 s here, twice
# that on a loaded or two-processor machine): now that a failed share is not
# tried again, it only has to catch a share that hangs. The wine tests still run side by side, and a share that fails is
# shown whole, and run again only when its failure was wine's own
# (scripts/windows/wine-tests.sh).
function(tradutor_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "WINE_SHARDS" "PROPERTIES")
  if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
    return()
  endif()
  if(NOT ARG_WINE_SHARDS)
    set(ARG_WINE_SHARDS 1)
  endif()
  foreach(number RANGE 1 ${ARG_WINE_SHARDS})
    math(EXPR index "${number} - 1")
    add_test(NAME ${target}.${number} COMMAND ${target})
    set_tests_properties(${target}.${number} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT_MODIFICATION
        "GTEST_TOTAL_SHARDS=set:${ARG_WINE_SHARDS};GTEST_SHARD_INDEX=set:${index}"
      ${ARG_PROPERTIES})
  endforeach()
endfunction()
