# Without a display the game says so in one line on standard error and ends with a non-zero exit code,
# rather than opening an invisible window. Included by the build to add the test; run with cmake -P by the
# test itself to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    add_test(NAME no_display_one_line
      COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
          ${GAME} --skip-intro --frames 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "zmarlo without a display: exit ${rc}, stderr:\n${err}")
endif()
if(NOT err MATCHES "^zmarlo: no display[^\n]*\n$")
  message(FATAL_ERROR "zmarlo without a display should say so in one line, stderr was:\n${err}")
endif()
