# Run by cpack once the package is made. cpack records in the package's ar
# archive the mode that the umask gave its three members (debian-binary,
# control.tar.gz, data.tar.gz): 0664 under umask 002. Each member's header
# gets 100644 instead, as dpkg-deb writes it, so that the package's bytes do
# not depend on the umask of the build. The headers are text of fixed width:
# the mode is bytes 40 to 47 of each 60-byte header, the size bytes 48 to 57.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" total)
  set(mode_file "${package}.mode")
  file(WRITE "${mode_file}" "100644  ")
  set(offset 8)  # after "!<arch>\n"
  while(offset LESS total)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    math(EXPR mode_at "${offset} + 40")
    execute_process(
      COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot set the mode of a member of ${package}")
    endif()
    # Members start on even offsets.
    math(EXPR offset "${offset} + 60 + ${size} + (${size} % 2)")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
