# Read by cpack for each package it builds. Two packages built from the same
# commit must be byte for byte the same, so every time stamp in them (the
# files, the archive members) is SOURCE_DATE_EPOCH, which cpack honours:
# taken from the environment when it is set there, otherwise the date of the
# last commit, otherwise (sources without git) the date of the newest
# changelog entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  find_program(GIT_EXECUTABLE git)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${CPACK_ROSTRIX_SOURCE_DIR}
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  find_program(DPKG_PARSECHANGELOG_EXECUTABLE dpkg-parsechangelog)
  if(NOT epoch MATCHES "^[0-9]+$" AND DPKG_PARSECHANGELOG_EXECUTABLE)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG_EXECUTABLE}
        -l ${CPACK_ROSTRIX_SOURCE_DIR}/doc/changelog -S Timestamp
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "No git and no dpkg-parsechangelog: the package's time "
      "stamps are the build's, and two builds differ")
  endif()
endif()
