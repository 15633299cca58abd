# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: stack protector, _FORTIFY_SOURCE, format checks,
# relro and bindnow (PIE is the compiler's default). They apply to every
# target, so the tests run the very code the package ships. The build type
# keeps the last word on optimisation: its -O comes after these flags.
#
# -ffile-prefix-map maps the source folder to ".", so that the binary does
# not depend on where the sources were checked out; the build folder is
# mapped to "." as well (the later map wins), so that two build trees of one
# commit give the same binary, build ID included. ROSTRIX_HARDENING (an
# option of the top-level CMakeLists.txt) turns them off.

if(ROSTRIX_HARDENING AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
    message(WARNING "dpkg-buildflags (package dpkg-dev) not found: "
      "building without Debian's hardening flags")
    return()
  endif()
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      OUTPUT_VARIABLE flags_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  message(STATUS "Hardening: ${flags_CPPFLAGS} ${flags_CXXFLAGS} ${flags_LDFLAGS}")
  string(PREPEND CMAKE_CXX_FLAGS "${flags_CPPFLAGS} ${flags_CXXFLAGS} ")
  add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  foreach(kind IN ITEMS EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${flags_LDFLAGS} ")
  endforeach()
endif()
