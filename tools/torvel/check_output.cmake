# Runs TORVEL with ARGS (comma-separated) and fails unless its output
# equals EXPECTED.
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${TORVEL} ${ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "torvel ${ARGS} exited with ${rc}: ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "torvel ${ARGS} printed:\n${out}\nexpected:\n${want}")
endif()
