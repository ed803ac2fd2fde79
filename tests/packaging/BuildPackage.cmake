# Packs this build into a Debian package in PACKAGE_DIR, emptied first, as a user would:
#   cmake -DCPACK_CONFIG=build/CPackConfig.cmake -DPACKAGE_DIR=... -P BuildPackage.cmake
file(REMOVE_RECURSE "${PACKAGE_DIR}")
execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" -G DEB --config "${CPACK_CONFIG}" -B "${PACKAGE_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed (${result})")
endif()
