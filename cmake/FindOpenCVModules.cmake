# Finds Debian's per-module OpenCV packages (libopencv-{core,imgproc,imgcodecs,video,videoio}-dev),
# which ship no CMake configuration, and defines one imported target per module:
#   OpenCV::core, OpenCV::imgproc, OpenCV::imgcodecs, OpenCV::video, OpenCV::videoio
include(FindPackageHandleStandardArgs)

find_path(OpenCVModules_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(_mirel_cv_modules core imgproc imgcodecs video videoio)
set(_mirel_cv_required OpenCVModules_INCLUDE_DIR)
foreach(_module IN LISTS _mirel_cv_modules)
    find_library(OpenCVModules_${_module}_LIBRARY NAMES opencv_${_module})
    list(APPEND _mirel_cv_required OpenCVModules_${_module}_LIBRARY)
endforeach()

find_package_handle_standard_args(OpenCVModules REQUIRED_VARS ${_mirel_cv_required})

if(OpenCVModules_FOUND)
    foreach(_module IN LISTS _mirel_cv_modules)
        if(NOT TARGET OpenCV::${_module})
            add_library(OpenCV::${_module} UNKNOWN IMPORTED)
            set_target_properties(OpenCV::${_module} PROPERTIES
                IMPORTED_LOCATION "${OpenCVModules_${_module}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${OpenCVModules_INCLUDE_DIR}")
        endif()
    endforeach()
    set_property(TARGET OpenCV::imgproc APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::core)
    set_property(TARGET OpenCV::imgcodecs APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
    set_property(TARGET OpenCV::video APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
    set_property(TARGET OpenCV::videoio APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenCV::imgproc)
endif()
mark_as_advanced(OpenCVModules_INCLUDE_DIR)
