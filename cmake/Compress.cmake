# Compresses INPUT into OUTPUT with gzip -9, without the file's name or time
# stamp (so the same input always gives the same bytes), as Debian wants.
execute_process(COMMAND ${GZIP} -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${INPUT}")
endif()
