# Runs the driver with a named pipe as its playback file while another
# process writes FRAMES input records into the pipe: the run opens it, plays
# what comes through and ends with 0, having said nothing about the file.
file(REMOVE ${FIFO})
execute_process(COMMAND mkfifo ${FIFO} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make the named pipe ${FIFO}")
endif()
math(EXPR bytes "${FRAMES} * 5146")
execute_process(COMMAND sh -c "head -c ${bytes} /dev/zero > '${FIFO}'"
                COMMAND ${LAUNCHER} ${DRIVE} -game ${GAME} --frames ${FRAMES} --playback ${FIFO}
                RESULTS_VARIABLE statuses OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
file(REMOVE ${FIFO})
list(GET statuses 1 status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "drive with the playback pipe ended with ${status}:\n${output}")
endif()
if(output MATCHES "Unable to open input playback file")
  message(FATAL_ERROR "drive did not open the playback pipe:\n${output}")
endif()
