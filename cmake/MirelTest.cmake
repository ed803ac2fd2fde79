# mirel_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>] [GUI] [OWN_MAIN])
# OWN_MAIN: the sources bring their own main() (a GUI suite that creates the QApplication).
# One GoogleTest executable per subsystem. Every test case becomes its own CTest test with a
# timeout; GUI suites run on the offscreen platform so they need no display.
include(GoogleTest)

function(mirel_add_test name)
    cmake_parse_arguments(ARG "GUI;OWN_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    mirel_warnings(${name})
    set(env "MIREL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
            "MIREL_SAMPLES=${PROJECT_SOURCE_DIR}/samples"
            "MIREL_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(MIREL_SANITIZE_THREAD)
        list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1")
    endif()
    # NO_PRETTY_VALUES: a case is named by its suite's name generator (or its index), never by its
    # printed value, which may hold brackets or "#"; CMake's lists split such names apart, and the
    # environment script below would miss them.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    # gtest_discover_tests passes its PROPERTIES on as separate words, which would leave only the
    # first variable in ENVIRONMENT; a script that CTest reads after the discovered tests sets the
    # whole list on them instead.
    set(env_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${env_script}"
        "if(${name}_TESTS)\n"
        "    set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_script}")
endfunction()
