# The Debian package of the programs (cmake --build build --target package).
include_guard(GLOBAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ktstandards)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KtStandards developers <ktstandards@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "CAD-standards checker: layers, linetypes, text and dimension styles of DXF and DWG drawings")
set(CPACK_PACKAGE_DESCRIPTION
  "Compares the style records of DXF and DWG drawings with those of their standards \
drawings, reports every record that is not in accordance and fixes those of DXF drawings: \
the host ktcad with the standards module, the batch checker ktstandards and the DXF tool \
ktdxf. DWG drawings and standards files (R2.10 to R2018) are read, never written, by a node \
program of the package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The run-time dependencies are what dpkg-shlibdeps finds the binaries linked against (our
# own libraries it finds through their run paths, inside the package).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The DWG reader runs on Debian's node (its packages come inside the package, from its
# lockfile).
set(CPACK_DEBIAN_PACKAGE_DEPENDS nodejs)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Qt's own translations give the standard buttons ("Close", "Help") in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qttranslations5-l10n)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
include(CPack)
