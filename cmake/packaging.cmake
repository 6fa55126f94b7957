# `cpack -G DEB` in the build folder makes quillbar_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "quillbar developers")
set(CPACK_PACKAGE_CONTACT "quillbar developers <quillbar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cryptocurrency price in the desktop panel")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the authorities' certificates no HTTPS answer can be trusted.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quillbar puts the name and US dollar price of the Quillar currency into
the desktop panel, as a StatusNotifierItem with a text label. Its menu
lists the price in bitcoin, the changes over an hour, a day and a week,
the market capitalisation, the rank and the time of the last update.
It fetches the figures over HTTPS every ${QUILLBAR_FETCH_INTERVAL_SECONDS} seconds, and has no window
and no settings.")
# Files keep the modes that install() gives them (0644, 0755 for the
# program), whatever the umask of the one who packages.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
