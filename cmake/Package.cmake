# The Debian package: scripts/package.sh (`make package`) configures a build
# for /usr and runs `cpack -G DEB` in it, which writes
# xprismoire_VERSION_ARCH.deb with everything installed under /usr.
set(XPRISMOIRE_PACKAGE_MAINTAINER "XPrismoire maintainers <maintainers@xprismoire.invalid>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xprismoire)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${XPRISMOIRE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made for the package are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated kaleidoscope for X")
# The summary line comes first of itself; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "XPrismoire scatters coloured lines and filled circles in a small hexagonal
cell, mirrors them six-fold and tiles the cell over a window or the whole
screen, turning the picture slowly while the elements drift; from time to
time they gather into figures.
It runs in a window of its own, on the root window, as a wallpaper
(-root -quit) or as a screensaver.")

# The staged files made as Debian's tools make them: refused unless built for
# /usr, programs without the compiler's notes, manual pages and the changelog
# compressed.
set(CPACK_XPRISMOIRE_DATA_DIR "${XPRISMOIRE_DATA_DIR}")
set(CPACK_XPRISMOIRE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)

include(CPack)
