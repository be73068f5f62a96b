# Ctrl-C and kill: the game ends through its exit chain once, like a closed window, with exit code 128 + the
# signal's number. Included by the build to add the tests; run with cmake -P by the tests.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    foreach(sig INT TERM)
      add_test(NAME signal_${sig}_ends_through_the_exit_chain
        COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DDATA=${CMAKE_BINARY_DIR}/data -DSIG=${sig}
                -DOUT=${CMAKE_BINARY_DIR}/signals/${sig} -P ${CMAKE_CURRENT_LIST_FILE})
    endforeach()
  endif()
  return()
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# The run never ends by itself; the screenshot of a far frame makes the exit chain say once that it ran.
execute_process(
  COMMAND sh -c "\"$0\" --headless --skip-intro --fps 35 --data \"$1\" --trace \"$2/trace.txt\" --screenshot 999999999:\"$2/never.png\" 2>\"$2/err.txt\" & pid=$!; n=0; while [ ! -s \"$2/trace.txt\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done; sleep 0.2; kill -${SIG} $pid; wait $pid; echo $?"
          ${GAME} ${DATA} ${OUT}
  OUTPUT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(SIG STREQUAL "INT")
  set(want 130)
else()
  set(want 143)
endif()
file(READ ${OUT}/err.txt err)
if(NOT rc EQUAL want)
  message(FATAL_ERROR "SIG${SIG}: exit ${rc}, not ${want}\n${err}")
endif()
string(REGEX MATCHALL "never reached" said "${err}")
list(LENGTH said times)
if(NOT times EQUAL 1)
  message(FATAL_ERROR "SIG${SIG}: the exit chain ran ${times} times\n${err}")
endif()
# The trace was closed by the chain: every line is whole.
file(STRINGS ${OUT}/trace.txt lines)
list(LENGTH lines count)
list(GET lines -1 last)
if(count LESS 1 OR NOT last MATCHES " objects=[0-9]+$")
  message(FATAL_ERROR "SIG${SIG}: the trace ends in a cut line: ${last}")
endif()
