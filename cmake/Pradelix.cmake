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

# One test executable per folder: tests/<folder>/*.cpp -> <folder>_tests
function(px_tests folder)
  cmake_parse_arguments(PX "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${folder}_tests ${srcs})
  target_link_libraries(${folder}_tests PRIVATE ${PX_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${folder}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${folder}_tests PRIVATE
    PRADELIX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    PRADELIX_SHARED_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata")
  add_test(NAME ${folder} COMMAND ${folder}_tests --gtest_brief=1)
  # Tests never touch the user's own settings, data or temporary folders.
  set(home ${CMAKE_BINARY_DIR}/test-home/${folder})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/tmp)
  set_tests_properties(${folder} PROPERTIES ENVIRONMENT
    "PRADELIX_HEADLESS=1;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;TMP=${home}/tmp;TEMP=${home}/tmp;TMPDIR=${home}/tmp")
endfunction()
