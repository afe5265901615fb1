# Shows the reachability check finding the functions no shipped program
# reaches: a small project whose library holds a function the program calls,
# one it never calls (its section is collected) and one in an object the
# linker never takes out of the archive. Expects the check to name the two
# unreached ones with their files, to pass once the kept list names them, and
# to fail on kept lines whose function is reached or gone.
# Run as: cmake -DSOURCE=<project> -DWORK=<scratch folder> -DPYTHON=<python3>
#         -DCXX=<compiler> -P reachability_check_plant.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
file(WRITE ${WORK}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(plant CXX)
add_compile_options(-O0 -g1 -ffunction-sections)
add_library(runner_core STATIC core.cpp spare.cpp)
add_executable(corvellan main.cpp)
target_link_libraries(corvellan runner_core)
")
file(WRITE ${WORK}/src/core.cpp "int Core_Used() { return 1; }\nint Core_Unused(int step) { return step + 2; }\n")
file(WRITE ${WORK}/src/spare.cpp "int Spare_Never() { return 3; }\n")
file(WRITE ${WORK}/src/main.cpp "int Core_Used();\nint main() { return Core_Used() - 1; }\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
                        -DCMAKE_BUILD_TYPE=None
                RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_errors)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE built OUTPUT_VARIABLE build_output)
if(NOT configured EQUAL 0 OR NOT built EQUAL 0)
  message(FATAL_ERROR "the planted project did not build:\n${configure_errors}\n${build_output}")
endif()

function(check kept_text expect_pass)
  file(WRITE ${WORK}/kept.txt "${kept_text}")
  execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/check_reachability.py --root ${WORK}/src --build ${WORK}/build
                          --kept ${WORK}/kept.txt --programs corvellan --jobs 2
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(check_output "${output}${errors}" PARENT_SCOPE)
  if(expect_pass AND NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed with the kept list\n${kept_text}:\n${output}${errors}")
  elseif(NOT expect_pass AND result EQUAL 0)
    message(FATAL_ERROR "the check passed with the kept list\n${kept_text}:\n${output}${errors}")
  endif()
endfunction()

check("" FALSE)
foreach(expected "Core_Unused\\(int\\)  \\(core.cpp:2\\)" "Spare_Never\\(\\)  \\(spare.cpp:1\\)"
                 "core.cpp:2: Core_Unused\\(int\\) is reached by no shipped program")
  if(NOT check_output MATCHES "${expected}")
    message(FATAL_ERROR "the check did not say ${expected}:\n${check_output}")
  endif()
endforeach()
if(check_output MATCHES "Core_Used|main\\(")
  message(FATAL_ERROR "the check named a reached function:\n${check_output}")
endif()

check("# why each is kept\nCore_Unused(int) -- a routine no program calls\nSpare_Never() -- a test probe\n" TRUE)

check("Core_Unused(int) -- x\nSpare_Never() -- x\nCore_Used() -- x\nCore_Gone() -- x\nCore_Bare()\n" FALSE)
foreach(expected "Core_Used\\(\\) is reached now" "Core_Gone\\(\\) no longer exists"
                 "kept.txt:5: a kept line is")
  if(NOT check_output MATCHES "${expected}")
    message(FATAL_ERROR "the check did not say ${expected}:\n${check_output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
