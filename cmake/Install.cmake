# An FHS tree for `cmake --install` (DESTDIR staging included) and the .deb made from it.
# The launcher goes on bin/; the browser under libexec/tabrino/, where the launcher looks
# for it relative to its own file, so these two destinations must stay as they are.
set(TABRINO_DATA_DIR ${CMAKE_SOURCE_DIR}/data)

install(TARGETS tabrino RUNTIME DESTINATION bin)
install(TARGETS tabrino-browser RUNTIME DESTINATION libexec/tabrino)

install(FILES ${TABRINO_DATA_DIR}/tabrino.desktop DESTINATION share/applications)
install(FILES ${TABRINO_DATA_DIR}/example.zentrop.Tabrino.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/res/images/app-${size}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps
        RENAME tabrino.png)
endforeach()
# Debian's name for a package's licence file, found as easily everywhere else.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/tabrino RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabrino)
set(CPACK_PACKAGE_VENDOR Zentrop)
set(CPACK_PACKAGE_CONTACT "Zentrop <tabrino@zentrop.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tabbed web browser with a Simplified Chinese interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tabrino keeps every web page as a tab of one main window; links handed over by other\n"
    "programs open in new tabs of the running window. Pages are shown by WebKitGTK.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps; these are what the engine runs or loads
# by name: the web process sandbox and its bus proxy, the media plugins, the toolkit's
# Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "bubblewrap, xdg-dbus-proxy, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-gl, wx3.2-i18n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_PROVIDES "www-browser")
include(CPack)
