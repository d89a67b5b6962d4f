# add_fuzz_target(<target> <test> RUNS <inputs> SOURCES <files> LIBS <libraries>)
# With VELMORA_FUZZ on and clang, builds the libFuzzer target. In the normal build
# registers the test that fuzzes it from the corpus folder beside the sources,
# once the fuzz_build test has built it (../run-fuzz.sh): the same walk of at most
# RUNS inputs each time, for at most 15 seconds.
function(add_fuzz_target target test)
  cmake_parse_arguments(FUZZ "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(STATUS "${target} needs clang; not built")
      return()
    endif()
    add_executable(${target} ${FUZZ_SOURCES})
    project_warnings(${target})
    target_link_libraries(${target} PRIVATE ${FUZZ_LIBS})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    find_program(CLANGXX clang++)
    if(CLANGXX)
      add_script_test(${test} TIMEOUT 300 LABELS fuzz PROPERTIES FIXTURES_REQUIRED fuzz_targets
        COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-fuzz.sh run ${CMAKE_BINARY_DIR}/fuzz ${target}
                ${CMAKE_CURRENT_SOURCE_DIR}/corpus 15 ${FUZZ_RUNS})
    endif()
  endif()
endfunction()
