# cmake -DSCDOC=... -DGZIP=... -DSOURCE=page.1.scd -DPAGE=page.1.gz -P ManPage.cmake
# Makes a compressed manual page from its scdoc source.
get_filename_component(folder "${PAGE}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" roff "${PAGE}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${roff}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    file(REMOVE "${roff}")
    message(FATAL_ERROR "scdoc failed on ${SOURCE}: ${errors}")
endif()
execute_process(COMMAND "${GZIP}" -9 -n -f "${roff}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${roff}")
endif()
