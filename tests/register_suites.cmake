# Run after a GoogleTest binary is built: writes one ctest test per suite
# (PREFIX<Suite>, running that suite's cases in one process) into OUT.
#   cmake -D BINARY=... -D PREFIX=unit. -D OUT=... [-D SKIP=regex] [-D LABELS=...] -P register_suites.cmake
execute_process(COMMAND ${BINARY} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests failed: ${rc}")
endif()
# Suite lines start in the first column and end with a dot (a comment may follow).
string(REGEX MATCHALL "\n[^ \n][^\n]*" suite_lines "\n${listing}")
set(script "")
foreach(line IN LISTS suite_lines)
  if(NOT line MATCHES "^\n([^ ]+)\\.(  #.*)?$")
    continue()  # what gtest_main prints before the list
  endif()
  set(suite "${CMAKE_MATCH_1}")
  if(SKIP AND suite MATCHES "${SKIP}")
    continue()
  endif()
  string(APPEND script "add_test([=[${PREFIX}${suite}]=] [==[${BINARY}]==] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES TIMEOUT 300 LABELS [=[${LABELS}]=])\n")
endforeach()
file(WRITE ${OUT}.new "${script}")
file(RENAME ${OUT}.new ${OUT})
