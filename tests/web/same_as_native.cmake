# Run with cmake -P: the game built for node (or for Windows, run under Wine: SIDE=windows) and the native
# game, given the same runs, write the same traces, screenshots and console text. One run plays the level from
# a script with shots, pauses and both detail levels; the other goes through the whole start (text screens, a
# gamepad's calibration, the title and the animation with its voice) before it plays.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()  # added as a test by web_tests.cmake
endif()
if(NOT SIDE)
  set(SIDE node)
endif()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run_both name)
  foreach(side ${SIDE} native)
    if(side STREQUAL "${SIDE}")
      set(game ${NODE_GAME})
    else()
      set(game ${NATIVE_GAME})
    endif()
    set(args ${ARGN})
    string(REPLACE "@OUT@" "${OUT}/${name}_${side}" args "${args}")
    execute_process(COMMAND ${game} --headless --fps 0 --data ${DATA} ${args}
                    RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/${name}_${side}.out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name} on ${side}: exit ${rc}\n${err}")
    endif()
  endforeach()
  file(GLOB made RELATIVE ${OUT} ${OUT}/${name}_native*)
  foreach(native_file ${made})
    string(REPLACE "${name}_native" "${name}_${SIDE}" other_file "${native_file}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${native_file} ${OUT}/${other_file}
                    RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${name}: ${native_file} and ${other_file} differ")
    endif()
  endforeach()
endfunction()

run_both(play --skip-intro --seed 7 --script ${SCRIPTS}/play.txt --frames 3000 --trace @OUT@.trace
         --screenshot 400:@OUT@_400.png --screenshot 2999:@OUT@_2999.png)
run_both(intro --seed 7 --script ${SCRIPTS}/intro.txt --frames 60 --trace @OUT@.trace --screenshot 59:@OUT@_59.png)
