# How ctest shares the machine among the tests (ctest -j<processors>):
# - each test takes PROCESSORS slots, 1 unless it says otherwise, and the
#   software renderer of each GL context it makes starts as many rasterizer
#   threads (LP_NUM_THREADS), so parallel tests do not oversubscribe the machine:
#   a test in-process waits while its renderer draws, but a program under test
#   (label e2e) draws without a pause on its main thread, which takes one of the
#   test's processors, so its renderer has one thread fewer (with one processor
#   none: the program draws on its main thread);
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

# project_test_schedule(out processors renderer_threads [timeout]): the scheduling
# properties of a test.
function(project_test_schedule out processors renderer_threads)
  set(properties PROCESSORS ${processors} ENVIRONMENT LP_NUM_THREADS=${renderer_threads})
  if(ARGC GREATER 3)
    list(APPEND properties COST ${ARGV3})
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
  set(renderer_threads ${ARG_PROCESSORS})
  if("e2e" IN_LIST ARG_LABELS)
    math(EXPR renderer_threads "${ARG_PROCESSORS} - 1")
  endif()
  project_test_schedule(schedule ${ARG_PROCESSORS} ${renderer_threads} ${ARG_TIMEOUT})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ${schedule}
                                          ${ARG_PROPERTIES})
  # The script's own limits (the programs and the display it starts) follow the test's.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT E2E_TIME_LIMIT=${ARG_TIMEOUT} ${ARG_ENVIRONMENT})
  string(REGEX MATCHALL "\\$<TARGET_FILE:[^>]+>" uses "${ARG_COMMAND}")
  list(TRANSFORM uses REPLACE "^\\$<TARGET_FILE:(.+)>$" "\\1")
  project_label_targets("${ARG_LABELS}" ${uses})
endfunction()

# project_label_targets(labels targets...): the targets that the tests of those labels
# run; project_label_build_targets makes a target <label>_tests that builds them.
function(project_label_targets labels)
  foreach(label IN LISTS labels)
    set_property(GLOBAL APPEND PROPERTY PROJECT_LABEL_TARGETS_${label} ${ARGN})
    set_property(GLOBAL APPEND PROPERTY PROJECT_TEST_LABELS ${label})
  endforeach()
endfunction()

# project_label_build_targets(): unit_tests, render_tests, app_tests, e2e_tests and the
# like, once every test is known; and build/test-sources.txt, a line "<file name without
# its extension> <target>" for each source of a test executable (scripts/check).
function(project_label_build_targets)
  get_property(sources GLOBAL PROPERTY PROJECT_TEST_SOURCES)
  list(JOIN sources "\n" lines)
  file(WRITE ${CMAKE_BINARY_DIR}/test-sources.txt "${lines}\n")
  get_property(labels GLOBAL PROPERTY PROJECT_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(targets GLOBAL PROPERTY PROJECT_LABEL_TARGETS_${label})
    if(targets)
      list(REMOVE_DUPLICATES targets)
      add_custom_target(${label}_tests)
      add_dependencies(${label}_tests ${targets})
    endif()
  endforeach()
endfunction()
