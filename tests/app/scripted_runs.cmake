# Scripted headless runs of the game. Included by the build to add the tests; run with cmake -P by the tests
# themselves to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    set(zm_run_dir ${CMAKE_BINARY_DIR}/scripted)
    add_test(NAME scripted_run_10000_frames
      COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DDATA=${CMAKE_BINARY_DIR}/data
              -DSCRIPT=${CMAKE_SOURCE_DIR}/tests/scripts/play.txt -DOUT=${zm_run_dir}/play
              -DFRAMES=10000 -DMODE=run -P ${CMAKE_CURRENT_LIST_FILE})
    add_test(NAME scripted_run_bad_options
      COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DDATA=${CMAKE_BINARY_DIR}/data
              -DOUT=${zm_run_dir}/options -DVERSION=${PROJECT_VERSION} -DMODE=options -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

# --version: one line, the name, the project's version and the home (HOME) the program was built for.
function(check_version home)
  execute_process(COMMAND ${GAME} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "zmarlo ${VERSION} (${home})\n" OR NOT err STREQUAL "")
    message(FATAL_ERROR "zmarlo --version: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()
if(MODE STREQUAL "version")
  check_version(${HOME})
  return()
endif()

if(MODE STREQUAL "options")
  foreach(args "--bogus" "--seed;x" "--frames;0" "--screenshot;12" "--fps" "--fps;-1")
    execute_process(COMMAND ${GAME} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo: [^\n]+\nusage: zmarlo")
      message(FATAL_ERROR "zmarlo ${args}: exit ${rc}, stderr:\n${err}")
    endif()
  endforeach()
  execute_process(COMMAND ${GAME} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: zmarlo" OR NOT out MATCHES "keys a script can press:\n  esc ")
    message(FATAL_ERROR "zmarlo --help: exit ${rc}")
  endif()
  check_version(Linux)
  # No game folder: one line names the file, the folder and the way out, with the run-time error's code.
  execute_process(COMMAND ${GAME} --headless --skip-intro --data /nonexistent/zmarlo
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 3 OR NOT err MATCHES "^zmarlo: zmarlo.gmp not found: there is no folder /nonexistent/zmarlo \\(run-time error 3\\); --data DIR names the game's folder\n$")
    message(FATAL_ERROR "zmarlo --data /nonexistent/zmarlo: exit ${rc}, stderr:\n${err}")
  endif()
  # No data anywhere (here, an empty folder and no installed one): said before the first text screen.
  file(MAKE_DIRECTORY ${OUT}/empty)
  execute_process(COMMAND ${GAME} --headless WORKING_DIRECTORY ${OUT}/empty
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^zmarlo: no game data found: zmarlo.gmp is neither in the current folder [^\n]*/empty nor in the installed folder [^\n]* \\(run-time error 2\\); --data DIR names the game's folder\n$")
    message(FATAL_ERROR "zmarlo with no data anywhere: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
  endif()
  # A screenshot of a frame the run never reaches is not silently missing.
  execute_process(COMMAND ${GAME} --headless --skip-intro --fps 0 --data ${DATA} --frames 2
                          --screenshot 5:${OUT}/never.png
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "zmarlo: warning: no screenshot [^\n]*never.png: frame 5 was never reached \\(the run ended after 2 frames\\)\n$")
    message(FATAL_ERROR "zmarlo --screenshot 5 of 2 frames: exit ${rc}, stderr:\n${err}")
  endif()
  return()
endif()

# MODE run: the same seed and script twice must give the same trace and screenshots, and the trace has a
# line for every frame.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(pass a b)
  execute_process(
    COMMAND ${GAME} --headless --skip-intro --seed 4242 --fps 0 --data ${DATA} --script ${SCRIPT}
            --trace ${OUT}/trace_${pass}.txt --frames ${FRAMES}
            --screenshot 0:${OUT}/first_${pass}.png --screenshot 2500:${OUT}/mid_${pass}.png
            --screenshot 9999:${OUT}/last_${pass}.png
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${pass}: exit ${rc}\n${err}")
  endif()
endforeach()
foreach(f trace first mid last)
  set(ext png)
  if(f STREQUAL "trace")
    set(ext txt)
  endif()
  if(NOT EXISTS ${OUT}/${f}_a.${ext})
    message(FATAL_ERROR "${f}_a.${ext} was not written")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f}_a.${ext} ${OUT}/${f}_b.${ext}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${f}: two runs with the same seed and script differ")
  endif()
endforeach()
file(STRINGS ${OUT}/trace_a.txt lines)
list(LENGTH lines count)
if(NOT count EQUAL FRAMES)
  message(FATAL_ERROR "trace has ${count} lines, not ${FRAMES}")
endif()
list(GET lines 0 first)
if(NOT first MATCHES "^frame=0 VX=-?[0-9]+ VY=-?[0-9]+ VDX=-?[0-9]+ VDY=-?[0-9]+ FLIP=-?[0-9]+ DRX=-?[0-9]+ SAFE=[0-9]+ GUYS=-?[0-9]+ L0=-?[0-9]+ L1=-?[0-9]+ L2=-?[0-9]+ SCORE=[0-9]+ TURN=[01] BLOWN=[01] UP=-?[0-9]+ BLV=-?[0-9]+ SPEED=[01] PAUSED=[01] objects=[0-9]+$")
  message(FATAL_ERROR "trace line has the wrong shape: ${first}")
endif()
# The bounds hold in every frame.
foreach(line ${lines})
  string(REGEX MATCH " VX=(-?[0-9]+)" m "${line}")
  if(CMAKE_MATCH_1 LESS 16 OR CMAKE_MATCH_1 GREATER 1568)
    message(FATAL_ERROR "VX out of bounds: ${line}")
  endif()
endforeach()
