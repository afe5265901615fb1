# Runs the driver on arguments it must refuse: it has to end (a wait on a
# named pipe runs into the timeout), exit non-zero and say why. ARGS holds
# the arguments separated by '|'. With FIFO set, a named pipe is made there
# first and must still be one afterwards.
string(REPLACE "|" ";" arguments "${ARGS}")
if(DEFINED FIFO)
  file(REMOVE ${FIFO})
  execute_process(COMMAND mkfifo ${FIFO} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the named pipe ${FIFO}")
  endif()
endif()
execute_process(COMMAND ${LAUNCHER} ${DRIVE} ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
                TIMEOUT 60)
if(status EQUAL 0)
  message(FATAL_ERROR "drive ${ARGS} ended with 0:\n${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "drive ${ARGS} ended with ${status} without saying \"${EXPECT}\":\n${output}")
endif()
if(DEFINED FIFO)
  execute_process(COMMAND test -p ${FIFO} RESULT_VARIABLE still)
  if(NOT still EQUAL 0)
    message(FATAL_ERROR "${FIFO} is no longer a named pipe")
  endif()
  file(REMOVE ${FIFO})
endif()
