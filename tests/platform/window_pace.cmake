# The game in a window whose renderer draws on the CPU, beside a busy core, and F12's note in the title
# (window_pace.sh). Skipped when Xvfb, xdotool, xprop or ImageMagick is missing (make test installs them), or
# when other work keeps the machine too busy to judge the pace. Not under the sanitizers, whose checks are
# the game's own work many times over.
if(TARGET zmarlo AND NOT ZM_SANITIZE)
  add_test(NAME window_pace
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/window_pace.sh $<TARGET_FILE:zmarlo> ${CMAKE_BINARY_DIR}/data
            ${CMAKE_BINARY_DIR}/window_pace)
  set_tests_properties(window_pace PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
endif()
