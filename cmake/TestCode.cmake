# project_test_code(target): how test code compiles. Tests and their support are
# built lightly optimised with line tables only (names and lines in failures and
# sanitizer reports, no variable locations): most of their compile time is code
# generation for the assertions, not the code under test, which keeps the
# build type's flags. The GoogleTest headers, and Qt's for targets that use Qt,
# come precompiled, one header shared by every test target of its kind; -fPIC
# everywhere keeps executables and libraries on the same code model so that
# each shared header fits every target.
set(PROJECT_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O1 -g1> -fPIC)
set(PROJECT_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <cfloat> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <memory> <random> <sstream> <string> <vector>)
set(PROJECT_TEST_QT_PCH_HEADERS <QAction> <QApplication> <QMenu> <QMenuBar> <QWidget>)

# _project_links_qt(out target): whether the target's usage requirements bring in Qt.
function(_project_links_qt out target)
  set(seen "")
  set(pending ${target})
  set(result FALSE)
  while(NOT pending STREQUAL "")
    list(POP_FRONT pending item)
    # By name: Qt's targets are not known in every folder.
    if(item MATCHES "^Qt6::")
      set(result TRUE)
      break()
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL target)
      get_target_property(links ${item} LINK_LIBRARIES)
    else()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<LINK_ONLY:")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# _project_test_pch_donor(name headers links...): the object library that holds a shared header.
function(_project_test_pch_donor name headers)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(${name} OBJECT ${source})
  project_warnings(${name})
  target_compile_options(${name} PRIVATE ${PROJECT_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(project_test_code target)
  target_compile_options(${target} PRIVATE ${PROJECT_TEST_CODE_OPTIONS})
  # The sanitizer build compiles too few tests for a shared header to pay.
  if(VELMORA_SANITIZE)
    return()
  endif()
  _project_links_qt(uses_qt ${target})
  if(uses_qt)
    # Qt's targets for the shared header's own target, made once (a search costs seconds).
    if(NOT TARGET project_test_qt_pch)
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
    endif()
    _project_test_pch_donor(project_test_qt_pch "${PROJECT_TEST_PCH_HEADERS};${PROJECT_TEST_QT_PCH_HEADERS}"
                            GTest::gtest GTest::gmock Qt6::Widgets)
    target_precompile_headers(${target} REUSE_FROM project_test_qt_pch)
  else()
    _project_test_pch_donor(project_test_pch "${PROJECT_TEST_PCH_HEADERS}" GTest::gtest GTest::gmock)
    target_precompile_headers(${target} REUSE_FROM project_test_pch)
  endif()
endfunction()
