# Runs one area of the showcase through the driver and checks what it left:
# its lines starting "showcase: " against NAME.txt, its last frame against
# NAME.png, and the sound it made (pulled from the mixer on the fixed clock,
# --audio-out) against the per-block RMS in NAME.rms.txt, all in
# GOLDEN_DIR. CORVELLAN_UPDATE_GOLDEN=1 in the environment writes the golden
# files instead. Mismatches leave the run's text, frame and sound in OUT as
# NAME.actual.txt, NAME.actual.png and NAME.actual.wav.
#
#   cmake -DDRIVE=... -DGAME=... -DCOMPARE=png-compare -DAUDIO_COMPARE=audio-compare
#         -DAREA=physics -DNAME=physics -DFRAMES=182 -DOUT=folder -DGOLDEN_DIR=folder
#         [-DTEXT=ON] [-DIMAGE=ON] [-DAUDIO=ON]
#         [-DFAIL_PATTERN=regex] [-DGOLDEN=name] [-DDRIVE_ARGUMENTS=a;b] -P showcase_area.cmake
# GOLDEN names the golden files when they are not NAME's (two runs that draw
# one frame); DRIVE_ARGUMENTS go to the driver as well.
# A run whose output matches FAIL_PATTERN fails whatever its lines say.
file(MAKE_DIRECTORY ${OUT})
set(ENV{CORVELLAN_SHOWCASE_AREA} ${AREA})
# Saved games start from an empty save area.
if(DEFINED ENV{XDG_DATA_HOME})
  file(REMOVE_RECURSE $ENV{XDG_DATA_HOME})
endif()
set(frame ${OUT}/${NAME}.actual.png)
file(REMOVE ${frame})
set(output_arguments)
if(IMAGE)
  set(output_arguments --png ${frame})
endif()
set(sound ${OUT}/${NAME}.actual.wav)
file(REMOVE ${sound})
if(AUDIO)
  list(APPEND output_arguments --audio-out ${sound})
endif()
if(NOT DEFINED GOLDEN)
  set(GOLDEN ${NAME})
endif()
execute_process(COMMAND ${LAUNCHER} ${DRIVE} -game ${GAME} --frames ${FRAMES} ${output_arguments} ${DRIVE_ARGUMENTS}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${AREA}: the driver failed (${status}):\n${output}\n${errors}")
endif()
if(DEFINED FAIL_PATTERN AND "${output}${errors}" MATCHES "${FAIL_PATTERN}")
  message(FATAL_ERROR "${AREA}: the run said \"${CMAKE_MATCH_0}\":\n${output}\n${errors}")
endif()
if(NOT output MATCHES "drive: ${FRAMES} frames")
  message(FATAL_ERROR "${AREA}: the run did not last ${FRAMES} frames:\n${output}\n${errors}")
endif()
set(update FALSE)
if("$ENV{CORVELLAN_UPDATE_GOLDEN}" STREQUAL "1")
  set(update TRUE)
endif()

if(TEXT)
  string(REGEX MATCHALL "showcase: [^\n]*\n" lines "${output}")
  # (A semicolon in a line would be lost in the list: the areas print none.)
  string(JOIN "" text ${lines})
  if(text MATCHES "showcase: no area")
    message(FATAL_ERROR "${text}")
  endif()
  set(golden_text ${GOLDEN_DIR}/${GOLDEN}.txt)
  if(update)
    file(WRITE ${golden_text} "${text}")
  else()
    if(NOT EXISTS ${golden_text})
      message(FATAL_ERROR "${AREA}: no golden text ${golden_text}")
    endif()
    file(READ ${golden_text} expected)
    if(NOT text STREQUAL expected)
      file(WRITE ${OUT}/${NAME}.actual.txt "${text}")
      message(FATAL_ERROR "${AREA}: the run's lines differ from ${golden_text}; they are in ${OUT}/${NAME}.actual.txt:\n${text}")
    endif()
  endif()
endif()

if(IMAGE)
  set(golden_image ${GOLDEN_DIR}/${GOLDEN}.png)
  if(update)
    file(COPY_FILE ${frame} ${golden_image})
  else()
    execute_process(COMMAND ${COMPARE} ${frame} ${golden_image} OUTPUT_VARIABLE compared RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${AREA}: the last frame differs from ${golden_image} (${frame}):\n${compared}")
    endif()
    file(REMOVE ${frame})
  endif()
endif()

if(AUDIO)
  set(golden_rms ${GOLDEN_DIR}/${GOLDEN}.rms.txt)
  if(update)
    execute_process(COMMAND ${AUDIO_COMPARE} --write ${sound} ${golden_rms} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${AREA}: the golden ${golden_rms} was not written from ${sound}")
    endif()
  else()
    execute_process(COMMAND ${AUDIO_COMPARE} ${sound} ${golden_rms} OUTPUT_VARIABLE compared RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${AREA}: the sound differs from ${golden_rms} (${sound}):\n${compared}")
    endif()
    file(REMOVE ${sound})
  endif()
endif()
