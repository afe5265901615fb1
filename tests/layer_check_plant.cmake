# Shows the layer check refusing an upward include: plants one in a copy of
# the runner's sources, expects the check to fail naming it, removes the plant
# and expects the check to pass again.
# Run as: cmake -DSOURCE=<project> -DWORK=<scratch folder> -DPYTHON=<python3> -P layer_check_plant.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tools)
file(COPY ${SOURCE}/runner DESTINATION ${WORK})
file(COPY ${SOURCE}/tools/check_layers.py DESTINATION ${WORK}/tools)

set(planted ${WORK}/runner/core/layer_check_plant.h)
file(WRITE ${planted} "#pragma once\n#include \"runner/shell/runner_main.h\"\n")
execute_process(COMMAND ${PYTHON} ${WORK}/tools/check_layers.py --root ${WORK}
                RESULT_VARIABLE planted_result ERROR_VARIABLE planted_errors)
if(planted_result EQUAL 0)
  message(FATAL_ERROR "the check passed a core header that includes shell")
endif()
if(NOT planted_errors MATCHES "runner/core/layer_check_plant.h:2")
  message(FATAL_ERROR "the check did not name the planted include:\n${planted_errors}")
endif()

file(REMOVE ${planted})
execute_process(COMMAND ${PYTHON} ${WORK}/tools/check_layers.py --root ${WORK}
                RESULT_VARIABLE clean_result ERROR_VARIABLE clean_errors)
if(NOT clean_result EQUAL 0)
  message(FATAL_ERROR "the check failed without the plant:\n${clean_errors}")
endif()
file(REMOVE_RECURSE ${WORK})
