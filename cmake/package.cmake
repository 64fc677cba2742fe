# cmake --build BUILD --target package: a Debian package of what the install puts in place
# (the programs, the manual pages and the documentation), under /usr, written into BUILD.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talviren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the talviren authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "birthday listings and greetings for a RemoteAccess 2.0x bulletin board")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "talviren reads the board's user file, writes listings of all users, this month's and\n"
    "today's birthdays for the board to show its callers, and posts a birthday greeting from\n"
    "the sysop into the board's Hudson message base. colorchart shows the colour numbers of\n"
    "the listing colours; talviren-msgread lists and checks a Hudson message base.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package's dependencies are those of the programs' shared libraries, as dpkg-shlibdeps
# finds them (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
# Only the package: no source archive of the build tree.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
