# What the Windows cross-build needs beyond the toolchain file: the header-only Debian packages
# (JSON, CLI11, stb) seen through a folder of their own, Assimp cross-built from Debian's source,
# GoogleTest built from Debian's sources, and Wine to run the built programs (the tests, and the
# programs the tests start).

# M_PI and the other math constants, as the C library declares them on Linux; printf and its
# family from MinGW's own C99 implementation (the old msvcrt's rounds and prints some values
# differently).
add_compile_definitions(_USE_MATH_DEFINES __USE_MINGW_ANSI_STDIO=1)

# /usr/include also holds the Linux C library's headers, which must not shadow MinGW's: the
# cross-build sees only the two libraries' folders, linked into the build folder.
set(tarvold_deps_include ${CMAKE_BINARY_DIR}/deps-include)
file(MAKE_DIRECTORY ${tarvold_deps_include})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${tarvold_deps_include}/${dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tarvold_deps_include})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tarvold_deps_include})
add_library(stb::stb INTERFACE IMPORTED GLOBAL)
set_target_properties(stb::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${tarvold_deps_include})

# Assimp, the version of the Linux build, cross-built from Debian's source package as a static
# library by scripts/mingw_assimp.sh into deps/ of the build folder (on the first configure, a
# few minutes; again only when the script or a Debian version changes).
if(TARVOLD_WITH_ASSIMP)
  set(tarvold_assimp_deps ${CMAKE_BINARY_DIR}/deps)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/mingw_assimp.sh ${tarvold_assimp_deps} RESULT_VARIABLE assimp_failed)
  if(assimp_failed)
    message(FATAL_ERROR "Assimp could not be cross-built (logs in ${tarvold_assimp_deps}); "
                        "-DTARVOLD_WITH_ASSIMP=OFF builds without it")
  endif()
  set(assimp_DIR ${tarvold_assimp_deps}/prefix/lib/cmake/assimp-5.2 CACHE PATH "" FORCE)
  set(draco_DIR ${tarvold_assimp_deps}/prefix/lib/cmake/draco CACHE PATH "" FORCE)
  # Assimp's link interface names minizip and zlib by name.
  link_directories(${tarvold_assimp_deps}/prefix/lib)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/mingw_assimp.sh)
endif()

if(TARVOLD_BUILD_TESTS)
  set(googletest_src /usr/src/googletest)
  if(NOT EXISTS ${googletest_src}/CMakeLists.txt)
    message(FATAL_ERROR "${googletest_src} is missing (Debian's googletest sources): run scripts/setup.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # It defines GTest::gtest, GTest::gtest_main and GTest::gmock itself.
  add_subdirectory(${googletest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Windows programs run under Wine in a prefix of the build folder (scripts/wine.sh makes it on
# first use, headless). Without Wine the build still works; its tests are not registered.
find_program(TARVOLD_WINE wine)
if(TARVOLD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine.sh ${CMAKE_BINARY_DIR}/wine)
else()
  message(STATUS "No Wine: the Windows programs are built, their tests are not registered")
endif()
