# The game in a window on a virtual X display, ended from outside, and a stop in a window shown in a message
# box (tests/window_ends.sh). Skipped when Xvfb, xdotool or xwininfo is missing; make test installs them.
if(TARGET zmarlo)
  add_test(NAME window_abnormal_ends
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/window_ends.sh $<TARGET_FILE:zmarlo> ${CMAKE_BINARY_DIR}/data
            ${CMAKE_BINARY_DIR}/window_ends)
  set_tests_properties(window_abnormal_ends PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
