# Run by cpack while it fills the package's folder: files that belong to the
# Debian package only, not to an install with `cmake --install`. file(INSTALL)
# puts them under DESTDIR, the package's folder.
file(INSTALL ${CPACK_ROSTRIX_SOURCE_DIR}/doc/lintian-overrides
  DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
  RENAME rostrix)
