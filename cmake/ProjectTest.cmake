include(${CMAKE_CURRENT_LIST_DIR}/TestCode.cmake)

# add_project_test(name SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered with CTest; it runs in the run folder so that
# relative data files ("FX/Effects.fxo" and the like) resolve as they do for the programs.
function(add_project_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  project_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  project_test_code(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${RUN_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}")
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
  add_test(NAME ${program}_e2e_tour
    COMMAND bash ${script} $<TARGET_FILE:${program}> ${RUN_DIR}
            ${PROJECT_SOURCE_DIR}/samples/data/Sample.KVX ${CMAKE_CURRENT_BINARY_DIR}/tour)
  set_tests_properties(${program}_e2e_tour PROPERTIES LABELS "e2e" TIMEOUT 1800)
  if(NOT VELMORA_SANITIZE)
    add_test(NAME ${program}_e2e_tour_sanitized
      COMMAND bash ${script} ${SANITIZED_RUN_DIR}/${program} ${SANITIZED_RUN_DIR}
              ${PROJECT_SOURCE_DIR}/samples/data/Sample.KVX ${CMAKE_CURRENT_BINARY_DIR}/tour_sanitized)
    set_tests_properties(${program}_e2e_tour_sanitized PROPERTIES
      LABELS "e2e;sanitize" TIMEOUT 2400 FIXTURES_REQUIRED sanitized_programs)
  endif()
endfunction()
