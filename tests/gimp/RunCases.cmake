# Runs cases.scm in GIMP without its window, as a script would, into OUT_DIR, emptied first:
#   cmake -DGIMP_CONSOLE=... -DGIMPRC=... -DCASES=... -DSAMPLES=... -DOUT_DIR=... -P RunCases.cmake
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(
    COMMAND "${GIMP_CONSOLE}" --no-interface --no-data --no-fonts --gimprc=${GIMPRC}
        --batch-interpreter=plug-in-script-fu-eval
        --batch "(begin (load \"${CASES}\") (mirel-cases \"${SAMPLES}\" \"${OUT_DIR}\"))"
        --batch "(gimp-quit 0)"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "batch command executed successfully")
    message(FATAL_ERROR "gimp-console failed (${result}):\n${output}")
endif()
