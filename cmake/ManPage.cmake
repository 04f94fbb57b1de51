# Writes the manual page: SCDOC turns INPUT (scdoc source) into OUTPUT (roff),
# then GZIP compresses it to OUTPUT.gz.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
                ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc: ${INPUT}: ${err}")
endif()
set(INPUT ${OUTPUT})
set(OUTPUT ${OUTPUT}.gz)
include(${CMAKE_CURRENT_LIST_DIR}/Compress.cmake)
