# How ctest shares the machine among the tests (ctest -j<processors>):
# - each test takes PROCESSORS slots, 1 unless it says otherwise, and the
#   software renderer of each GL context it makes starts as many rasterizer
#   threads (LP_NUM_THREADS), so parallel tests do not oversubscribe the machine;
# - the builds that run as tests get a share of the processors of their own:
#   half for the sanitizer build of the programs, a quarter for the fuzz targets,
#   so that the tests waiting for them start early and the rest keep running;
# - a test's COST is its time limit: the longer a test may take, the earlier it
#   starts (the builds first, then the tours), so the longest do not start last.
execute_process(COMMAND nproc OUTPUT_VARIABLE PROJECT_TEST_PROCESSORS OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE nproc_result)
if(NOT nproc_result EQUAL 0 OR NOT PROJECT_TEST_PROCESSORS MATCHES "^[0-9]+$")
  set(PROJECT_TEST_PROCESSORS 2)
endif()
math(EXPR PROJECT_SANITIZED_BUILD_JOBS "(${PROJECT_TEST_PROCESSORS} + 1) / 2")
math(EXPR PROJECT_FUZZ_BUILD_JOBS "${PROJECT_TEST_PROCESSORS} / 4")
if(PROJECT_FUZZ_BUILD_JOBS LESS 1)
  set(PROJECT_FUZZ_BUILD_JOBS 1)
endif()

# project_test_schedule(out processors [timeout]): the scheduling properties of a test.
function(project_test_schedule out processors)
  set(properties PROCESSORS ${processors} ENVIRONMENT LP_NUM_THREADS=${processors})
  if(ARGC GREATER 2)
    list(APPEND properties COST ${ARGV2})
  endif()
  set(${out} ${properties} PARENT_SCOPE)
endfunction()

# add_script_test(name TIMEOUT seconds LABELS ... [PROCESSORS n] [ENVIRONMENT ...]
#                 [PROPERTIES ...] COMMAND ...): a test run by a script, scheduled by the rules above.
function(add_script_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;PROCESSORS" "LABELS;ENVIRONMENT;PROPERTIES;COMMAND" ${ARGN})
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  project_test_schedule(schedule ${ARG_PROCESSORS} ${ARG_TIMEOUT})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ${schedule}
                                          ${ARG_PROPERTIES})
  # The script's own limits (the programs and the display it starts) follow the test's.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT E2E_TIME_LIMIT=${ARG_TIMEOUT} ${ARG_ENVIRONMENT})
endfunction()
