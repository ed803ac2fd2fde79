# The Debian package: after the build, `cpack -G DEB` in the build folder packs what the install
# rules put under /usr into mirel_<version>_amd64.deb. The libraries it needs at run time are read
# from the programs themselves (dpkg-shlibdeps), so the list follows whatever they link.
set(CPACK_PACKAGE_NAME mirel)
set(CPACK_PACKAGE_VENDOR Mirel)
set(CPACK_PACKAGE_CONTACT "Mirel maintainers <maintainers@users.noreply.c-seed-be4147a5.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "colourise grey-scale photographs from a few colour scribbles")
set(CPACK_PACKAGE_DESCRIPTION
    "Paint short colour strokes on a grey photograph, and Mirel spreads their\n"
    "chrominance along paths of small grey-level change while keeping the\n"
    "photograph's own luminance. The package holds the Qt workbench (mirel),\n"
    "the batch tool (mirel-colorize) and a sample photograph with its\n"
    "scribbles in /usr/share/mirel/samples.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# `cmake --build build --target package` makes the same package.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packages of what is loaded at run time, which no linked library names: the image library's
# codecs for the formats read and written through them (imageio/LibraryCodecs) and Qt's
# window-system plugins, without which the workbench cannot open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopencv-imgcodecs406 (>= 4.6.0+dfsg)")
if(MIREL_BUILD_GUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()

include(CPack)
