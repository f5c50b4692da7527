# Run after a test program is built (tests/CMakeLists.txt): writes OUTPUT, the CTest test
# TEST_NAME that runs the program's cases matching CASES in one process, labelled
# "postgres", or no test when the program has no such case.
#   cmake -D PROGRAM=... -D TEST_NAME=... -D CASES=... -D ENVIRONMENT=... -D OUTPUT=... -P
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${CASES}
  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its cases:\n${listed}")
endif()
# gtest lists suites flush left and their cases indented.
string(REGEX MATCH "\n  [^ \n]" has_cases "\n${listed}")
if(has_cases)
  file(WRITE ${OUTPUT}
    "add_test(${TEST_NAME} \"${PROGRAM}\" \"--gtest_filter=${CASES}\")\n"
    "set_tests_properties(${TEST_NAME} PROPERTIES LABELS postgres\n"
    "  ENVIRONMENT \"${ENVIRONMENT}\")\n")
else()
  file(WRITE ${OUTPUT} "# ${PROGRAM} has no case that needs the PostgreSQL cluster.\n")
endif()
