# Shows the layer check refusing an upward include: plants one in a copy of
# the runner's sources, and one in a copy of the game's, expects the check to
# fail naming each, removes the plant and expects the check to pass again.
# Run as: cmake -DSOURCE=<project> -DWORK=<scratch folder> -DPYTHON=<python3> -P layer_check_plant.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tools)
file(COPY ${SOURCE}/runner ${SOURCE}/game DESTINATION ${WORK})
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

# The game's tree: its ground floor may not include its top, the script table.
set(planted ${WORK}/game/names/layer_check_plant.h)
file(WRITE ${planted} "#pragma once\n#include \"game/link/script_table.h\"\n")
execute_process(COMMAND ${PYTHON} ${WORK}/tools/check_layers.py --root ${WORK} --tree game
                RESULT_VARIABLE planted_result ERROR_VARIABLE planted_errors)
if(planted_result EQUAL 0)
  message(FATAL_ERROR "the check passed a game/names header that includes game/link")
endif()
if(NOT planted_errors MATCHES "game/names/layer_check_plant.h:2")
  message(FATAL_ERROR "the check did not name the game's planted include:\n${planted_errors}")
endif()
file(REMOVE ${planted})
execute_process(COMMAND ${PYTHON} ${WORK}/tools/check_layers.py --root ${WORK} --tree game
                RESULT_VARIABLE clean_result ERROR_VARIABLE clean_errors)
if(NOT clean_result EQUAL 0)
  message(FATAL_ERROR "the game's check failed without the plant:\n${clean_errors}")
endif()
file(REMOVE_RECURSE ${WORK})
