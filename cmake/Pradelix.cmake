# Folder-per-library helpers. Sources are globbed so adding a file needs no CMake edit;
# a folder's ui/ subfolder (Qt) is left out of its engine library.

# A library's sources live in one folder tree named after it (the maker's libraries keep theirs:
# trelis in core/ and platform/, larchet in pxdb/, zandro in libs/polygon/). EXCLUDE names files of
# those folders that are not part of the library (a program's main). OBJECTS: the sources compile
# once into the object library <name>_objects, which makes the library and is there for tests and
# fuzz targets that reach what a shared library keeps hidden.
# The name a shared library is loaded by (its SONAME; else its file name), for dlopen.
function(px_soname var library)
  get_filename_component(real "${library}" REALPATH)
  get_filename_component(name "${real}" NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${var} "${name}" PARENT_SCOPE)
endfunction()

function(px_library name type)
  cmake_parse_arguments(PX "OBJECTS" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  # Remembered for the floor table written at the end of configuration.
  set_property(GLOBAL APPEND PROPERTY PX_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY PX_LIBRARY_DIRS_${name} ${PX_DIRS})
  set_property(GLOBAL PROPERTY PX_LIBRARY_DEPS_${name} ${PX_DEPS})
  set(srcs)
  foreach(d IN LISTS PX_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  foreach(x IN LISTS PX_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${x})
  endforeach()
  if(srcs AND PX_OBJECTS)
    add_library(${name}_objects OBJECT ${srcs})
    target_include_directories(${name}_objects PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_objects PUBLIC ${PX_DEPS})
    add_library(${name} ${type} $<TARGET_OBJECTS:${name}_objects>)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  elseif(srcs)
    add_library(${name} ${type} ${srcs})
  endif()
  if(srcs)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${PX_DEPS})
    if(type STREQUAL "SHARED")
      # Nothing interposes the libraries' own functions: calls inside a library go direct,
      # not through its PLT.
      target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
      px_code_order(${name})
    endif()
  else()
    # Nothing written here yet: an interface target keeps the dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${PX_DEPS})
  endif()
endfunction()

# The floor table, build/floors.tsv, read by scripts/check-floors:
#   dir  <folder>  <library>     the library whose files lie directly in that folder
#   uses <library> <libraries>   what it may include and call: itself and its DEPS, transitively
#   deps <library> <libraries>   the libraries of ours its DEPS name (each must be used)
# A folder belongs to one library only; its subfolders are not part of it (geom is geom,
# not model). A cycle among the libraries stops the configuration.
function(_px_write_floors)
  get_property(libs GLOBAL PROPERTY PX_LIBRARIES)
  set(table "# Written by CMake from the px_library calls; read by scripts/check-floors.\n")
  set(claimed)
  foreach(lib IN LISTS libs)
    get_property(dirs GLOBAL PROPERTY PX_LIBRARY_DIRS_${lib})
    foreach(d IN LISTS dirs)
      string(REGEX REPLACE "/+$" "" d "${d}")
      if(d IN_LIST claimed)
        message(FATAL_ERROR "Folder ${d} is listed for more than one library (again for ${lib})")
      endif()
      list(APPEND claimed ${d})
      string(APPEND table "dir\t${d}\t${lib}\n")
    endforeach()
  endforeach()
  foreach(lib IN LISTS libs)
    set(allowed)
    get_property(todo GLOBAL PROPERTY PX_LIBRARY_DEPS_${lib})
    while(todo)
      list(POP_FRONT todo dep)
      if(NOT dep IN_LIST libs OR dep IN_LIST allowed)
        continue()  # outside libraries (Threads, Qt) and ones already taken
      endif()
      if(dep STREQUAL lib)
        message(FATAL_ERROR "Library ${lib} depends on itself through its DEPS: a cycle between libraries")
      endif()
      list(APPEND allowed ${dep})
      get_property(more GLOBAL PROPERTY PX_LIBRARY_DEPS_${dep})
      list(APPEND todo ${more})
    endwhile()
    set(PX_ALLOWED_${lib} ${allowed})
    # The libraries of ours it names itself, for the check that each is used.
    get_property(direct GLOBAL PROPERTY PX_LIBRARY_DEPS_${lib})
    set(ours)
    foreach(dep IN LISTS direct)
      if(dep IN_LIST libs)
        list(APPEND ours ${dep})
      endif()
    endforeach()
    if(ours)
      list(JOIN ours " " oursText)
      string(APPEND table "deps\t${lib}\t${oursText}\n")
    endif()
    list(JOIN allowed " " allowedText)
    string(STRIP "${lib} ${allowedText}" allowedText)
    string(APPEND table "uses\t${lib}\t${allowedText}\n")
  endforeach()
  foreach(lib IN LISTS libs)
    get_property(dirs GLOBAL PROPERTY PX_LIBRARY_DIRS_${lib})
    foreach(other IN LISTS libs)
      if(other STREQUAL lib OR other IN_LIST PX_ALLOWED_${lib})
        continue()
      endif()
      # Two libraries of the bottom floor, which use none of ours (the archive and XML layers
      # beside the platform layer they belong to), stand on one floor either way.
      if(NOT PX_ALLOWED_${lib} AND NOT PX_ALLOWED_${other})
        continue()
      endif()
      get_property(otherDirs GLOBAL PROPERTY PX_LIBRARY_DIRS_${other})
      foreach(d IN LISTS dirs)
        foreach(o IN LISTS otherDirs)
          string(FIND "${d}/" "${o}/" at)
          if(at EQUAL 0)
            message(FATAL_ERROR "Folder ${d} of library ${lib} lies inside folder ${o} of library ${other}, "
              "which ${lib} does not use: a library nests only inside one it extends")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/floors.tsv)
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL table)
    file(WRITE ${out} "${table}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _px_write_floors)

# CTest entries of the floor check: the real tree against the table, and the check itself on
# planted trees (one clean, one with a wrong include).
function(px_floor_tests)
  add_test(NAME floors COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-floors
    ${CMAKE_BINARY_DIR}/floors.tsv ${CMAKE_SOURCE_DIR})
  set(tmp ${CMAKE_BINARY_DIR}/test-home/floors/tmp)
  file(MAKE_DIRECTORY ${tmp})
  add_test(NAME floors_check COMMAND bash ${CMAKE_SOURCE_DIR}/tests/floors/check_floors_test.sh
    ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND})
  set_tests_properties(floors_check PROPERTIES ENVIRONMENT "TMPDIR=${tmp}")
endfunction()

function(px_definitions name)
  get_target_property(t ${name} TYPE)
  if(t STREQUAL "INTERFACE_LIBRARY")
    target_compile_definitions(${name} INTERFACE ${ARGN})
  else()
    target_compile_definitions(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# The test programs' own code: compiled with PRADELIX_TEST_OPT after the build type's flags.
function(px_test_code)
  if(PRADELIX_TEST_OPT)
    foreach(t IN LISTS ARGN)
      target_compile_options(${t} PRIVATE ${PRADELIX_TEST_OPT})
    endforeach()
  endif()
  # gcc 12 warns of its own code inlined into the tests' code: libstdc++'s character copy in string
  # concatenations (-Warray-bounds, -Wstringop-overflow and -overread, GCC bug 105651) and the polygon pool's delete of an edge whose
  # constructor would throw (-Wmaybe-uninitialized). Both are false positives the libraries'
  # own code does not show; the tests keep every other warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    foreach(t IN LISTS ARGN)
      target_compile_options(${t} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
        -Wno-maybe-uninitialized)
    endforeach()
  endif()
endfunction()

# One test program per folder: tests/<folder>/*.cpp -> <folder>_tests, linked with the shared
# test support (tests/support: the main, temporary folders). Each test is its own CTest entry,
# "<folder>.<Suite>.<Test>", so ctest runs them in parallel and in any order.
# QT: the program's files use Qt Widgets (their precompiled header takes the common Qt headers too).
function(px_tests folder)
  cmake_parse_arguments(PX "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(NOT TARGET pxtestsupport)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
    add_library(pxtestsupport STATIC ${support})
    target_include_directories(pxtestsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(pxtestsupport PUBLIC GTest::gtest trelis EXPAT::EXPAT)
    px_test_code(pxtestsupport)
  endif()
  add_executable(${folder}_tests ${srcs})
  px_test_code(${folder}_tests)
  target_link_libraries(${folder}_tests PRIVATE ${PX_DEPS} pxtestsupport GTest::gtest GTest::gmock)
  target_include_directories(${folder}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(PRADELIX_PCH)
    # GoogleTest and the standard headers cost most of a test file's compile time; parsed once for
    # all test programs (once more for those that have Qt): the first program of each kind makes the
    # header, the others take it. The first has only the definitions every test program has, so
    # the header is valid for all (clang takes more definitions on the command line, not fewer).
    # Qt brings -fPIC and its definitions with it, also through a library: such a program takes
    # the Qt header, whose flags match.
    set(kind PLAIN)
    if(PX_QT)
      set(kind QT)
    endif()
    set(todo ${PX_DEPS})
    set(seen)
    while(todo AND kind STREQUAL "PLAIN")
      list(POP_FRONT todo dep)
      if(dep MATCHES "^Qt6::")
        set(kind QT)
      elseif(NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        get_property(more GLOBAL PROPERTY PX_LIBRARY_DEPS_${dep})
        list(APPEND todo ${more})
      endif()
    endwhile()
    get_property(owner GLOBAL PROPERTY PX_TEST_PCH_${kind})
    if(owner)
      target_precompile_headers(${folder}_tests REUSE_FROM ${owner})
    else()
      set(pch <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
        <functional> <map> <memory> <set> <sstream> <string> <string_view> <utility> <vector>)
      if(kind STREQUAL "QT")
        list(APPEND pch <QApplication> <QWidget> <QString>)
      endif()
      target_precompile_headers(${folder}_tests PRIVATE ${pch})
      set_property(GLOBAL PROPERTY PX_TEST_PCH_${kind} ${folder}_tests)
    endif()
  endif()
  target_compile_definitions(${folder}_tests PRIVATE ${PX_RESOURCE_DIR_DEFINE}
    PRADELIX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    PRADELIX_SHARED_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata")
  # Tests never touch the user's own settings, data or temporary folders; each process then
  # makes a folder of its own under this TMPDIR (tests/support/TempFolder.h).
  set(home ${CMAKE_BINARY_DIR}/test-home/${folder})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/tmp)
  include(GoogleTest)
  # NO_PRETTY_VALUES: a value-parameterised test's name ends at its own name ("/Bitmap"), without
  # the "  # GetParam() = ..." that GoogleTest lists after it, so that ctest's cost file, which
  # ends a name at its first blank, finds it again (scripts/test-costs).
  gtest_discover_tests(${folder}_tests TEST_PREFIX "${folder}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
  # The environment goes on the discovered tests from a script of our own that CTest reads after
  # discovery (a list value does not survive gtest_discover_tests' PROPERTIES).
  set(env "PRADELIX_HEADLESS=1;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;TMP=${home}/tmp;TEMP=${home}/tmp;TMPDIR=${home}/tmp")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_env.cmake)
  file(WRITE ${script}
    "if(${folder}_tests_TESTS)\n  set_tests_properties(\${${folder}_tests_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The functions a Gerber read runs (cmake/code-order.txt, remade by scripts/code-order) first in the
# target's text (the program, the shared libraries, the Gerber benchmarks), when linked by lld. The kernel maps the 64 KB around each fault in code, so the
# few hundred KB a read runs, spread over every file's code, mapped nearly the whole text; placed
# together they take a few such windows. Names the file lacks stay where they were. The static
# initialisers (.text.startup), which every start runs, each beside its own file's code otherwise,
# and the cold code (.text.unlikely) lie in sections of their own.
function(px_code_order target)
  if(PRADELIX_LINKER STREQUAL "lld")
    set(order ${CMAKE_SOURCE_DIR}/cmake/code-order.txt)
    target_link_options(${target} PRIVATE -Wl,--symbol-ordering-file=${order} -Wl,--no-warn-symbol-ordering
      -Wl,-z,keep-text-section-prefix)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()
