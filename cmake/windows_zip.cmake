# Makes the Windows release zip; run by the target `package` of a Windows
# build (cmake/windows_release.cmake), which passes SOURCE, PROGRAM, VERSION,
# STRIP, ZIP and PACKAGE. The zip holds rostrix.exe stripped, README.txt
# (doc/README-windows.txt) and LICENSE.txt with CR LF line ends, and the
# examples. Two builds of one commit give the same bytes: the program has no
# time stamp, every entry is dated to SOURCE_DATE_EPOCH (as the Debian
# package is, see package_config.cmake) in UTC, the entries are in sorted
# order, with fixed modes, and zip -X adds no extra fields (owner, times).

if(NOT ZIP)
  message(FATAL_ERROR "zip is needed to make the release (apt-get install zip)")
endif()
set(CPACK_ROSTRIX_SOURCE_DIR ${SOURCE})
include(${SOURCE}/cmake/package_config.cmake)

# The files, laid out as the zip holds them, in a folder of the zip's name.
string(REGEX REPLACE "\\.zip$" "" stage ${PACKAGE})
file(REMOVE_RECURSE ${stage} ${PACKAGE})
file(MAKE_DIRECTORY ${stage}/examples)
# strip writes the time of the strip into the program's header, or
# SOURCE_DATE_EPOCH when that is set: 0 is no time stamp, as the linker
# left it.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
    ${STRIP} --strip-all -o ${stage}/rostrix.exe ${PROGRAM}
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${SOURCE}/doc/README-windows.txt ${stage}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${SOURCE}/LICENSE ${stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
file(GLOB examples RELATIVE ${SOURCE} ${SOURCE}/examples/*)
foreach(example IN LISTS examples)
  file(COPY_FILE ${SOURCE}/${example} ${stage}/${example})
endforeach()

set(entries rostrix.exe README.txt LICENSE.txt ${examples})
list(SORT entries)
foreach(entry IN LISTS entries)
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(entry STREQUAL "rostrix.exe")
    list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(CHMOD ${stage}/${entry} PERMISSIONS ${mode})
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${entries}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -9 -q ${PACKAGE} ${entries}
  WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${PACKAGE}")
