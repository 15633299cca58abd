# Run by cpack once the package's files are in place and before the package
# is made: the bytes of the package must not depend on the umask of the
# build. Every folder gets 0755: install creates some with the umask.
# (cmake/package_archive_modes.cmake mends the package's own archive.)
file(GLOB_RECURSE entries LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
  if(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
