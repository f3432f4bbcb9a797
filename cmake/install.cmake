# Installing and packaging (cmake --install BUILD --prefix DIR; cpack in the build folder).
# The tool finds the plug-in modules and its libraries beside its own file, so they are
# installed together and the tree works wherever it is moved:
#   Linux:   lib/tarvold/ holds tarvold, its libraries (RPATH $ORIGIN) and the two .dlu modules;
#            bin/tarvold is a relative link to it; the docs and examples in share/doc/tarvold.
#            CPack makes a .deb and a .tar.gz.
#   Windows: one folder with tarvold.exe, tarvold-host.exe, their DLLs (the MinGW runtime is
#            linked in statically), TarvoldMax.dlu, havokplugins.dlu, docs/ and examples/.
#            CPack makes a .zip.
set(tarvold_modules TarvoldMax havokplugins)
set(tarvold_programs tarvold)
if(WIN32)
  list(APPEND tarvold_programs tarvold-host)
  set(tarvold_libdir .)
  set(tarvold_docdir docs)
  set(tarvold_exampledir examples)
else()
  include(GNUInstallDirs)
  set(tarvold_libdir ${CMAKE_INSTALL_LIBDIR}/tarvold)
  set(tarvold_docdir ${CMAKE_INSTALL_DOCDIR})
  set(tarvold_exampledir ${CMAKE_INSTALL_DOCDIR}/examples)
  # $ORIGIN in the build tree too (they all stand in its top folder): a build RPATH that install
  # rewrites is padded with empty entries, which the loader takes for the current folder, where it
  # then looked for every library first at each start.
  set_target_properties(${tarvold_programs} tarvold_host tarvold_win32 ${tarvold_modules} PROPERTIES
    INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
endif()

install(TARGETS ${tarvold_programs} tarvold_host tarvold_win32
  RUNTIME DESTINATION ${tarvold_libdir} LIBRARY DESTINATION ${tarvold_libdir})
install(TARGETS ${tarvold_modules} LIBRARY DESTINATION ${tarvold_libdir})
if(NOT WIN32)
  # bin/tarvold -> ../lib/tarvold/tarvold
  file(RELATIVE_PATH tarvold_link_target /${CMAKE_INSTALL_BINDIR} /${tarvold_libdir}/tarvold)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${tarvold_link_target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvold\" SYMBOLIC)
  ")
endif()
install(FILES README.md DESTINATION ${tarvold_docdir})
install(DIRECTORY docs/ DESTINATION ${tarvold_docdir})
install(DIRECTORY examples/ DESTINATION ${tarvold_exampledir})

set(CPACK_PACKAGE_NAME tarvold)
set(CPACK_PACKAGE_VENDOR "Tarvold")
set(CPACK_PACKAGE_CONTACT "Tarvold exporter <tarvold@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarvold model file exporter: the tarvold tool, the plug-in module and the stand-in host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  # The zip holds the folder tarvold-VERSION-win32/ itself.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The libraries it links (Assimp, the C++ runtime) as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
