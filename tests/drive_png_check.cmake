# Runs the driver with --png and checks that a PNG file came out of it:
# an old file is removed first, so a stale one cannot pass for a new one.
file(REMOVE ${PNG})
execute_process(COMMAND ${LAUNCHER} ${DRIVE} -game ${GAME} --frames 2 --png ${PNG} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "drive ended with ${status}")
endif()
if(NOT EXISTS ${PNG})
  message(FATAL_ERROR "no image at ${PNG}")
endif()
file(READ ${PNG} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${PNG} is not a PNG file (starts ${signature})")
endif()
