# Scripted headless runs through the start: the text screens, the joystick dialogue, the title and the
# animation before play, and a window closed at each wait. Included by the build to add the tests; run with
# cmake -P by the tests themselves to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    add_test(NAME scripted_run_intro
      COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DDATA=${CMAKE_BINARY_DIR}/data
              -DSCRIPTS=${CMAKE_SOURCE_DIR}/tests/scripts -DOUT=${CMAKE_BINARY_DIR}/scripted/intro
              -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# The whole start twice without a sound card: the same text on standard output, the same trace; the pad
# walks right in play.
foreach(pass a b)
  execute_process(
    COMMAND ${GAME} --headless --nosound --seed 7 --fps 0 --data ${DATA} --script ${SCRIPTS}/intro.txt
            --trace ${OUT}/trace_${pass}.txt --frames 60
    RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/stdout_${pass}.txt ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "intro run ${pass}: exit ${rc}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/stdout_a.txt ${SCRIPTS}/intro_stdout.txt
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the text screens and the dialogue differ from tests/scripts/intro_stdout.txt")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/trace_a.txt ${OUT}/trace_b.txt
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two intro runs with the same seed and script differ")
endif()
file(STRINGS ${OUT}/trace_a.txt lines)
list(GET lines 4 before)
list(GET lines 39 after)
string(REGEX MATCH " VX=([0-9]+)" m "${before}")
set(vx_before ${CMAKE_MATCH_1})
string(REGEX MATCH " VX=([0-9]+)" m "${after}")
if(NOT CMAKE_MATCH_1 GREATER vx_before)
  message(FATAL_ERROR "the stick pushed right did not walk the player right:\n${before}\n${after}")
endif()

# With the headless card the question follows the prompt on its own line.
execute_process(
  COMMAND ${GAME} --headless --seed 7 --fps 0 --data ${DATA} --script ${SCRIPTS}/intro.txt --frames 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nPress a key[.]\nUse Joystick[?] [(]Y/N[)]\nMove joystick 1 to bottom-right")
  message(FATAL_ERROR "intro run with a card: exit ${rc}\n${out}\n${err}")
endif()

# The window closed at a text screen, the question, the calibration, the title fade and the animation:
# exit code 0 and no play frame.
file(STRINGS ${SCRIPTS}/intro.txt intro_lines REGEX "^@")
foreach(at 105 125 143 1500 5000)
  set(script ${OUT}/quit_${at}.txt)
  string(REPLACE ";" "\n" text "${intro_lines}")
  file(WRITE ${script} "${text}\n@${at} quit\n")
  execute_process(
    COMMAND ${GAME} --headless --fps 0 --data ${DATA} --script ${script} --trace ${OUT}/quit_${at}_trace.txt
            --frames 1
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(READ ${OUT}/quit_${at}_trace.txt trace)
  if(NOT rc EQUAL 0 OR NOT trace STREQUAL "")
    message(FATAL_ERROR "window closed at ${at} ms: exit ${rc}, trace '${trace}'\n${err}")
  endif()
endforeach()

# Headless, a wait for a key that no script can give ends the run in one line with exit code 2: without a
# script, and with one whose timed events are over at the second text screen.
file(WRITE ${OUT}/one_key.txt "@110 tap space\n")
foreach(script "" "--script;${OUT}/one_key.txt")
  execute_process(
    COMMAND ${GAME} --headless --nosound --fps 0 --data ${DATA} ${script}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo: the game waits for a key or a button, and [^\n]+\n$")
    message(FATAL_ERROR "headless run with nothing to answer the text screens (${script}): exit ${rc}\n${err}")
  endif()
endforeach()
if(NOT out MATCHES "Controls :")
  message(FATAL_ERROR "the script's one key did not reach the first text screen:\n${out}")
endif()

