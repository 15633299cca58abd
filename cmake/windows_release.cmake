# The Windows release, included by CMakeLists.txt for Windows builds.
# rostrix.exe gets a version resource and a manifest (app/rostrix.rc.in,
# app/rostrix.exe.manifest.in) and is linked without a time stamp, so that
# two builds of one commit give the same bytes. The target `package` makes
# rostrix-VERSION-win64.zip (win32 for the 32-bit build) in the build folder,
# with cmake/windows_zip.cmake:
#   cmake --build --preset windows-x64 --target package

set(ROSTRIX_COPYRIGHT "Copyright (c) ${copyright_holder}")
set(ROSTRIX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/rostrix.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/app/rostrix.exe.manifest.in
  ${ROSTRIX_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/app/rostrix.rc.in
  ${CMAKE_CURRENT_BINARY_DIR}/rostrix.rc @ONLY)
enable_language(RC)
target_sources(rostrix PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/rostrix.rc)
# windres reads the manifest, which CMake cannot see in the .rc file.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/rostrix.rc
  PROPERTIES OBJECT_DEPENDS ${ROSTRIX_MANIFEST})
target_link_options(rostrix PRIVATE -Wl,--no-insert-timestamp)

find_program(ZIP_EXECUTABLE zip)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(width win64)
else()
  set(width win32)
endif()
set(ROSTRIX_RELEASE_ZIP
  ${CMAKE_CURRENT_BINARY_DIR}/rostrix-${PROJECT_VERSION}-${width}.zip)
add_custom_target(package
  COMMAND ${CMAKE_COMMAND}
    -D SOURCE=${PROJECT_SOURCE_DIR}
    -D PROGRAM=$<TARGET_FILE:rostrix>
    -D VERSION=${PROJECT_VERSION}
    -D STRIP=${CMAKE_STRIP}
    -D ZIP=${ZIP_EXECUTABLE}
    -D PACKAGE=${ROSTRIX_RELEASE_ZIP}
    -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
  VERBATIM)
add_dependencies(package rostrix)
