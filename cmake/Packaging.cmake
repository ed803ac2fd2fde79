# The Debian packages: after the build, `cpack -G DEB` in the build folder packs what the install
# rules put under /usr into mirel_<version>_amd64.deb, and the Python module and the GIMP plug-in,
# where they are built, into python3-mirel_<version>_amd64.deb and mirel-gimp_<version>_amd64.deb:
# packages of their own, so that the workbench needs neither Python nor GIMP. The libraries each
# needs at run time are read from its files (dpkg-shlibdeps), so the lists follow whatever they
# link.
set(CPACK_PACKAGE_NAME mirel)
set(CPACK_PACKAGE_VENDOR Mirel)
set(CPACK_PACKAGE_CONTACT "Mirel maintainers <maintainers@users.noreply.c-seed-be4147a5.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "colourise grey-scale photographs from a few colour scribbles")
set(CPACK_COMPONENT_MIREL_DESCRIPTION
    "Paint short colour strokes on a grey photograph, and Mirel spreads their\n"
    "chrominance along paths of small grey-level change while keeping the\n"
    "photograph's own luminance. The package holds the Qt workbench (mirel),\n"
    "the batch tool (mirel-colorize) and a sample photograph with its\n"
    "scribbles in /usr/share/mirel/samples.")
string(JOIN "" CPACK_COMPONENT_MIREL_DESCRIPTION ${CPACK_COMPONENT_MIREL_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# cpack packs what scripts/build.sh built and never builds itself: a build started by the
# packaging test would relink the test programs that CTest is running beside it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_STRIP_FILES ON)

# `cmake --build build --target package` makes the same packages.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL mirel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MIREL_PACKAGE_NAME mirel)
# Packages of what is loaded at run time, which no linked library names: the image library's
# codecs for the formats read and written through them (imageio/LibraryCodecs) and Qt's
# window-system plugins, without which the workbench cannot open a window.
set(MIREL_LOADED_CODECS_PACKAGE "libopencv-imgcodecs406 (>= 4.6.0+dfsg)")
set(CPACK_DEBIAN_MIREL_PACKAGE_DEPENDS "${MIREL_LOADED_CODECS_PACKAGE}")
if(MIREL_BUILD_GUI)
    string(APPEND CPACK_DEBIAN_MIREL_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()

if(TARGET mirel_python)
    list(APPEND CPACK_COMPONENTS_ALL python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-mirel)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    # The extension is built for one Python version; NumPy is imported at run time.
    list(GET MIREL_PYTHON_VERSION 0 major)
    list(GET MIREL_PYTHON_VERSION 1 minor)
    math(EXPR next_minor "${minor} + 1")
    # Its read_image and write_image load the image library's codecs as the programs do.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${major}.${minor}), python3 (<< ${major}.${next_minor}), python3-numpy")
    string(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS ", ${MIREL_LOADED_CODECS_PACKAGE}")
    set(CPACK_COMPONENT_PYTHON_DESCRIPTION
        "The Python module mirel: mirel.colorize colourises a grey photograph held\n"
        "in a NumPy array from an array of colour scribbles, equal byte for byte to\n"
        "the batch tool's result, with the interpreter released while it solves.\n"
        "python3 -m mirel GREY MASK OUT runs it as a command.")
    string(JOIN "" CPACK_COMPONENT_PYTHON_DESCRIPTION ${CPACK_COMPONENT_PYTHON_DESCRIPTION})
endif()

if(TARGET mirel_gimp)
    list(APPEND CPACK_COMPONENTS_ALL gimp)
    set(CPACK_DEBIAN_GIMP_PACKAGE_NAME mirel-gimp)
    # GIMP itself, which runs the plug-in; the libraries come from the plug-in's own links.
    set(CPACK_DEBIAN_GIMP_PACKAGE_DEPENDS "gimp (>= 2.10)")
    set(CPACK_COMPONENT_GIMP_DESCRIPTION
        "The GIMP 2.10 plug-in Filters > Colors > Colorize from Scribbles: paint\n"
        "colour strokes on a layer of their own above a grey photo, and the\n"
        "plug-in adds the photo colourised from them as a new layer, in one undo\n"
        "step. A selection limits the run to its bounding rectangle.")
    string(JOIN "" CPACK_COMPONENT_GIMP_DESCRIPTION ${CPACK_COMPONENT_GIMP_DESCRIPTION})
endif()

include(CPack)
