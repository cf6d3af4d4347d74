# Folder-per-library helpers. Sources are globbed so adding a file needs no CMake edit;
# a folder's ui/ subfolder (Qt) is left out of its engine library.

function(px_library name type)
  cmake_parse_arguments(PX "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS PX_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} ${type} ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${PX_DEPS})
  else()
    # Nothing written here yet: an interface target keeps the dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${PX_DEPS})
  endif()
endfunction()

function(px_definitions name)
  get_target_property(t ${name} TYPE)
  if(t STREQUAL "INTERFACE_LIBRARY")
    target_compile_definitions(${name} INTERFACE ${ARGN})
  else()
    target_compile_definitions(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# One test program per folder: tests/<folder>/*.cpp -> <folder>_tests, linked with the shared
# test support (tests/support: the main, temporary folders). Each test is its own CTest entry,
# "<folder>.<Suite>.<Test>", so ctest runs them in parallel and in any order.
function(px_tests folder)
  cmake_parse_arguments(PX "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT TARGET pxtestsupport)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
    add_library(pxtestsupport STATIC ${support})
    target_include_directories(pxtestsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(pxtestsupport PUBLIC GTest::gtest)
  endif()
  add_executable(${folder}_tests ${srcs})
  target_link_libraries(${folder}_tests PRIVATE ${PX_DEPS} pxtestsupport GTest::gtest GTest::gmock)
  target_include_directories(${folder}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${folder}_tests PRIVATE
    PRADELIX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    PRADELIX_SHARED_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata")
  # Tests never touch the user's own settings, data or temporary folders; each process then
  # makes a folder of its own under this TMPDIR (tests/support/TempFolder.h).
  set(home ${CMAKE_BINARY_DIR}/test-home/${folder})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/tmp)
  include(GoogleTest)
  gtest_discover_tests(${folder}_tests TEST_PREFIX "${folder}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  # The environment goes on the discovered tests from a script of our own that CTest reads after
  # discovery (a list value does not survive gtest_discover_tests' PROPERTIES).
  set(env "PRADELIX_HEADLESS=1;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;TMP=${home}/tmp;TEMP=${home}/tmp;TMPDIR=${home}/tmp")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_env.cmake)
  file(WRITE ${script}
    "if(${folder}_tests_TESTS)\n  set_tests_properties(\${${folder}_tests_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
