# Installing the program on a Linux desktop, and the Debian package built from
# that installation with CPack (`cmake --build build --target package`).

include(GNUInstallDirs)

# The program's identity on the desktop: the name of its desktop entry, its
# AppStream component and its themed icon. The running windows announce it
# too, which is how docks and task bars find the entry that belongs to them.
set(VELKARO_APP_ID example.vk.Velkaro)
target_compile_definitions(classlib_qt PRIVATE "CLASSLIB_DESKTOP_FILE_NAME=\"${VELKARO_APP_ID}\"")

install(TARGETS velkaro RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The Qt backend, which the program loads when its toolkit starts.
install(TARGETS classlib_qt_module LIBRARY DESTINATION "${CLASSLIB_QT_MODULE_DIR}")
install(FILES "resources/${VELKARO_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The metainfo's releases are made from CHANGELOG.md (cmake/Version.cmake).
configure_file("resources/${VELKARO_APP_ID}.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/${VELKARO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/${VELKARO_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The licence and the changelog, where Debian keeps every package's. The
# changelog is compressed as Debian's tools do it, with no name or time in the
# gzip header, so that it is the same from build to build.
install(FILES resources/copyright DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/velkaro")
set(CPACK_PACKAGE_CONTACT "${VELKARO_MAKER} <velkaro@vk.example>")
velkaro_debian_changelog(debian_changelog velkaro "${CPACK_PACKAGE_CONTACT}")
file(WRITE "${PROJECT_BINARY_DIR}/changelog.Debian" "${debian_changelog}")
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND "${GZIP}" -9nc
                INPUT_FILE "${PROJECT_BINARY_DIR}/changelog.Debian"
                OUTPUT_FILE "${PROJECT_BINARY_DIR}/changelog.Debian.gz"
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${PROJECT_BINARY_DIR}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/velkaro")
# Every folder the installation makes is 0755, whatever the umask of whoever
# builds the package: the package's folders carry these modes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# resources/make-icon.py writes one PNG a size; each goes into the hicolor
# theme's folder for that size.
file(GLOB icons CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/icons/velkaro-*.png")
foreach(icon IN LISTS icons)
  string(REGEX REPLACE "^.*-([0-9]+)\\.png$" "\\1" size "${icon}")
  install(FILES "${icon}" RENAME "${VELKARO_APP_ID}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkaro)
set(CPACK_PACKAGE_VENDOR "${VELKARO_MAKER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "try the area measurement of a handheld GPS land-area meter")
set(CPACK_PACKAGE_DESCRIPTION "Velkaro shows, on a PC, how a handheld GPS land-area meter
measures a plot: its window holds the GPS points of a measured plot, one point
a line, and reports the plot's area. All texts are in Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.vk.example/GPS/")
# The libraries come from the binary itself. The window's texts need a font
# with Chinese glyphs, which no library pulls in; typing Chinese into the text
# box needs an input method that reaches Qt 6 programs (Qt's own ibus plugin
# ships with libqt6gui6, fcitx5 brings its own). On a Wayland session the
# program uses the X display (XWayland), which every such desktop runs; Qt's
# Wayland support serves only a session without one, so it is recommended,
# as are Qt's translations, which put the text box's menu in the user's
# language.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wqy-microhei)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, qt6-wayland, qt6-translations-l10n")
# The source archive is `git archive` of a commit (scripts/release): CPack's
# package_source target would pack the whole working tree, build folders
# included. CMake makes that target only where CPackSourceConfig.cmake is, so
# CPack's source configuration goes under another name that nothing reads.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackSourceConfig.unused.cmake")
include(CPack)
