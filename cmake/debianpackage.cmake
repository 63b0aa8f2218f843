# The Debian package, made by CPack from the same install rules as `cmake --install` (tools/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tremvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${TREMVALE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TREMVALE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TREMVALE_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare an audio-only DVD-Video from WAV files")
# Wrapped by hand: CPack copies the lines into the control file as they are, under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tremvale lists PCM WAV files dropped on its window (or named on its command
line) with their playing times, start seconds on the disc, sizes and formats.
It tells whether every track is a DVD-Video LPCM format (16 bit/48 kHz,
24 bit/48 kHz or 24 bit/96 kHz), converts the others, lets you delete and
reorder tracks, and writes a project file for a DVD-Video authoring tool: one
still picture, one chapter per track, and optionally a list of the titles.
.
The interface is in Japanese.")
# The libraries the program links, as dpkg-shlibdeps finds them; the authoring programs are only
# recommended: without one, authoring says which is missing and everything else works.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own Japanese texts (standard dialogs and buttons) come with qt6-translations-l10n.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, dvdauthor, genisoimage, xorriso, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
