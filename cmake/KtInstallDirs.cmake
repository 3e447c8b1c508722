# Where an installation puts each kind of file, and the run-time paths between them.
include_guard(GLOBAL)
set(CMAKE_INSTALL_DOCDIR share/doc/ktstandards CACHE PATH "Documentation")
include(GNUInstallDirs)

# The libraries and the module are private to these programs: they go into a folder of their
# own, never among the system's shared libraries.
set(KT_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/ktstandards)
# Linetype files (data/) and translations (translations/).
set(KT_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/ktstandards)

# Relative paths, so that an installed tree works wherever it is unpacked or installed.
file(RELATIVE_PATH KT_BIN_TO_LIB /root/${CMAKE_INSTALL_BINDIR} /root/${KT_INSTALL_LIBDIR})
file(RELATIVE_PATH KT_LIB_TO_SHARE /root/${KT_INSTALL_LIBDIR} /root/${KT_INSTALL_SHAREDIR})
