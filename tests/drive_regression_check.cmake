# Runs the driver on a whole game file that once broke the runner (GAME),
# for two frames with the demo's compiled code and then with the file's own
# bytecode: each run has to end with status 0 and no sanitizer report. A run
# still going after START seconds (a game whose code never ends, or a slow
# machine) is sent SIGTERM, which ends a game as closing its window does;
# one that has not ended BOUND seconds later is killed, and fails. The
# signal goes to the driver alone (--foreground): sent to the process group
# as well, a busy machine could deliver it twice, and a second request ends
# the run at once.
foreach(mode compiled bytecode)
  set(extra)
  if(mode STREQUAL "bytecode")
    set(extra --bytecode)
  endif()
  execute_process(COMMAND ${LAUNCHER} timeout --foreground --preserve-status --signal=TERM --kill-after=${BOUND} ${START}
                          ${DRIVE} -game ${GAME} --frames 2 ${extra}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # timeout passes the run's end on as it was, a kill included.
  if(status STREQUAL "Subprocess killed")
    message(FATAL_ERROR "drive ${mode} on ${GAME} did not end within ${BOUND} s of SIGTERM:\n${output}")
  endif()
  if(NOT status EQUAL 0 OR output MATCHES "runtime error|ERROR: [A-Za-z]+Sanitizer")
    message(FATAL_ERROR "drive ${mode} on ${GAME} ended with ${status}:\n${output}")
  endif()
endforeach()
