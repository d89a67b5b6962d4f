include(${CMAKE_CURRENT_LIST_DIR}/TestCode.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestSchedule.cmake)

# _project_test_executable(name sources libs): a GoogleTest executable of test code in
# build/tests, whose main (tests/support/main) moves into the run folder.
function(_project_test_executable name sources libs)
  add_executable(${name} ${sources})
  project_warnings(${name})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock project_test_main)
  project_test_code(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
endfunction()

# add_project_test(name SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered with CTest; it runs in the run folder so that
# relative data files ("FX/Effects.fxo" and the like) resolve as they do for the programs.
project_test_schedule(PROJECT_GTEST_SCHEDULE 1 1)
function(add_project_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  _project_test_executable(${name} "${ARG_SOURCES}" "${ARG_LIBS}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${RUN_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ${PROJECT_GTEST_SCHEDULE})
  project_label_targets("${ARG_LABELS}" ${name})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(stem ${source} NAME_WE)
    set_property(GLOBAL APPEND PROPERTY PROJECT_TEST_SOURCES "${stem} ${name}")
  endforeach()
endfunction()
include(GoogleTest)

# add_tour_tests(program script): the program's end-to-end tour on the bundled
# sample, once with the program of this build and once with the program of the
# sanitizer build (tests/e2e/sanitized), which the fixture "sanitized_programs" makes.
set(SANITIZED_RUN_DIR ${CMAKE_BINARY_DIR}/sanitized/run)
function(add_tour_tests program script)
  if(NOT TARGET ${program})
    return()
  endif()
  add_script_test(${program}_e2e_tour TIMEOUT 1800 LABELS "e2e"
    COMMAND bash ${script} $<TARGET_FILE:${program}> ${RUN_DIR}
            ${PROJECT_SOURCE_DIR}/samples/data/Sample.KVX ${CMAKE_CURRENT_BINARY_DIR}/tour)
  if(NOT VELMORA_SANITIZE)
    add_script_test(${program}_e2e_tour_sanitized TIMEOUT 2400 LABELS "e2e;sanitize"
      PROPERTIES FIXTURES_REQUIRED sanitized_programs
      COMMAND bash ${script} ${SANITIZED_RUN_DIR}/${program} ${SANITIZED_RUN_DIR}
              ${PROJECT_SOURCE_DIR}/samples/data/Sample.KVX ${CMAKE_CURRENT_BINARY_DIR}/tour_sanitized)
  endif()
endfunction()

# add_killed_saves_tests(program settings [save]): saves of the program killed half-way
# (tests/e2e/support/killed_saves.sh), with the program of this build and with that of
# the sanitizer build.
function(add_killed_saves_tests program settings)
  if(NOT TARGET ${program})
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/tests/e2e/support/killed_saves.sh)
  set(sample ${PROJECT_SOURCE_DIR}/samples/data/Sample.KVX)
  add_script_test(${program}_e2e_killed_saves TIMEOUT 300 LABELS "e2e"
    COMMAND bash ${script} $<TARGET_FILE:${program}> ${RUN_DIR} ${sample} ${CMAKE_CURRENT_BINARY_DIR}/killed_saves
            ${settings} ${ARGN})
  if(NOT VELMORA_SANITIZE)
    add_script_test(${program}_e2e_killed_saves_sanitized TIMEOUT 600 LABELS "e2e;sanitize"
      PROPERTIES FIXTURES_REQUIRED sanitized_programs
      COMMAND bash ${script} ${SANITIZED_RUN_DIR}/${program} ${SANITIZED_RUN_DIR} ${sample}
              ${CMAKE_CURRENT_BINARY_DIR}/killed_saves_sanitized ${settings} ${ARGN})
  endif()
endfunction()

# add_sanitized_test(name SOURCES ... LIBS ... LABELS ...): GoogleTest cases that
# also run on the sanitizer build. That build (tests/e2e/sanitized) makes the
# executable beside its programs; this build runs it whole in that build's run
# folder once the fixture "sanitized_programs" has made it, with the sanitizer
# options of the tours.
function(add_sanitized_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(VELMORA_SANITIZE)
    _project_test_executable(${name} "${ARG_SOURCES}" "${ARG_LIBS}")
    set_property(GLOBAL APPEND PROPERTY SANITIZED_TEST_TARGETS ${name})
  else()
    add_script_test(${name}_sanitized TIMEOUT 600 LABELS "${ARG_LABELS};sanitize"
      ENVIRONMENT ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      PROPERTIES FIXTURES_REQUIRED sanitized_programs WORKING_DIRECTORY ${SANITIZED_RUN_DIR}
      COMMAND ${CMAKE_BINARY_DIR}/sanitized/tests/${name})
  endif()
endfunction()
