# Included by ctest for a test program run one suite a process: lists the
# program's suites (again only once the program is newer than the list) and
# adds one test entry for each, named PREFIX.Suite. Set by the includer:
# CORVELLAN_PROGRAM, CORVELLAN_PREFIX, CORVELLAN_SUITES_FILE,
# CORVELLAN_SUITE_ENVIRONMENT and CORVELLAN_LAUNCHER (empty, or what starts
# the program).
# A clean build has no timings of its own, so ctest starts its tests in the
# order they were added; the suites that run for a minute or more on two
# cores start first, or the last of them would run alone at the end. The
# figures are seconds on two cores.
set(CORVELLAN_SUITE_COST_game.PlayThrough 115)
set(CORVELLAN_SUITE_COST_game.TopBar 52)
set(CORVELLAN_SUITE_COST_game.FirstRun 42)
set(CORVELLAN_SUITE_COST_game.PlayedRoundTrips 13)

if(NOT EXISTS "${CORVELLAN_PROGRAM}")
  add_test("${CORVELLAN_PREFIX}_NOT_BUILT" "${CORVELLAN_PREFIX}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${CORVELLAN_SUITES_FILE}" OR NOT "${CORVELLAN_SUITES_FILE}" IS_NEWER_THAN "${CORVELLAN_PROGRAM}"
   OR NOT "${CORVELLAN_SUITES_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${CORVELLAN_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  set(script "")
  if(NOT status EQUAL 0)
    # A program that cannot even list its tests fails as one entry, which
    # shows why.
    string(APPEND script "add_test([==[${CORVELLAN_PREFIX}_NOT_LISTED]==] [==[${CORVELLAN_PROGRAM}]==] --gtest_list_tests)\n")
  else()
    set(launcher "")
    if(CORVELLAN_LAUNCHER)
      set(launcher "[==[${CORVELLAN_LAUNCHER}]==] ")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # Suite lines start in the first column and end with a full stop,
      # then perhaps "  # TypeParam = ..."; test names are indented.
      if(line MATCHES "^([^ ]+)\\.(  #.*)?$")
        set(name "${CORVELLAN_PREFIX}.${CMAKE_MATCH_1}")
        set(cost "")
        if(DEFINED CORVELLAN_SUITE_COST_${name})
          set(cost " COST ${CORVELLAN_SUITE_COST_${name}}")
        endif()
        string(APPEND script
          "add_test([==[${name}]==] ${launcher}[==[${CORVELLAN_PROGRAM}]==] [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${CORVELLAN_SUITE_ENVIRONMENT}]==]${cost})\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${CORVELLAN_SUITES_FILE}" "${script}")
endif()
include("${CORVELLAN_SUITES_FILE}")
