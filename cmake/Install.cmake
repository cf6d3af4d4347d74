# What `cmake --install` puts under the prefix, and the Debian package cpack makes of it:
#   bin/pradelix                      the program (RPATH $ORIGIN/../lib)
#   lib/lib{trelis,zandro,larchet,kelvane,durnet,ambery,quenby,mivvet}.so its shared libraries
#   lib/pradelix/converters/          converter extensions (installed with their targets)
#   share/pradelix/                   resources/ (colour table, fonts, macros, descriptions, demo)
#   share/pradelix/doc/               the user manual (docs/)
#   share/applications, share/icons, share/mime/packages: the desktop entry, icon and file types
install(TARGETS trelis zandro larchet kelvane durnet ambery quenby mivvet LIBRARY DESTINATION lib)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/pradelix
  PATTERN desktop EXCLUDE)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION share/pradelix/doc)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/pradelix.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/pradelix.svg
  DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/pradelix-mime.xml
  DESTINATION share/mime/packages RENAME pradelix.xml)

set(CPACK_PACKAGE_NAME pradelix)
set(CPACK_PACKAGE_VENDOR "Quessel Software")
set(CPACK_PACKAGE_CONTACT "Pradelix developers <pradelix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CAM program for printed-circuit-board fabrication data")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The shared libraries' packages are found by dpkg-shlibdeps from what the program and its
# libraries link; the list below names only what is used without being linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(px_depends "fonts-dejavu-core, xdg-utils")
# The JPEG and TIFF libraries are loaded when a file of theirs is written (no NEEDED entry names
# them for dpkg-shlibdeps): their packages, as the system that builds has them.
foreach(px_lib IN ITEMS "${JPEG_LIBRARY_RELEASE}" "${TIFF_LIBRARY_RELEASE}")
  get_filename_component(px_real "${px_lib}" REALPATH)
  execute_process(COMMAND dpkg -S "${px_real}" OUTPUT_VARIABLE px_owner ERROR_QUIET RESULT_VARIABLE px_rc)
  if(px_rc EQUAL 0 AND px_owner MATCHES "^([^:,]+)")
    string(APPEND px_depends ", ${CMAKE_MATCH_1}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${px_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
