# The Debian package: `cmake --build build --target package` writes
# build/pellora-video-capture_<version>_<architecture>.deb with CPack's DEB
# generator, from what `cmake --install` lays out under /usr. Included by
# packaging/CMakeLists.txt.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PELLORA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norwend")
set(CPACK_PACKAGE_CONTACT "${PELLORA_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped, the links made relative and the lintian overrides added, on the
# staged tree (Staged.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/Staged.cmake)
set(CPACK_PELLORA_PACKAGING_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${PELLORA_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELLORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELLORA_HOMEPAGE}")
# The desktop's sound settings the recorder opens ("sound").
set(CPACK_DEBIAN_PACKAGE_SUGGESTS pavucontrol)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "screen recorder that finds the playing video and records it
Start a video playing in a browser or player, let the recorder find the
moving picture on the screen (or mark it by hand), pick a format and record
it, with the sound the computer plays, into a file any player opens:
MPEG-2, DVD MPEG-2, Windows Media, MPEG-4 in AVI, uncompressed AVI or MP4.
.
Recordings can be limited by time or size, paused, started by a schedule,
then listed, played, renamed, deleted, handed to converters and turned into
DVD folders. It records X11 desktops.")
# Depends: worked out when the package is made (DebianDepends.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PELLORA_PROGRAM_FOLDER ${PROGRAM_FOLDER})
set(CPACK_PELLORA_RUN_LIST ${CMAKE_SOURCE_DIR}/scripts/packages-run.txt)
set(CPACK_PELLORA_CHANGELOG_VERSION ${PELLORA_CHANGELOG_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/DebianDepends.cmake)

# Removal takes what the programs left in the program folder with it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
