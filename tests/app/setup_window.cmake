# The player's keys and volume with real key events in a window (tests/app/setup_window.sh). Skipped when
# Xvfb or xdotool is missing; make test installs them.
if(TARGET zmarlo)
  add_test(NAME setup_window
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/setup_window.sh $<TARGET_FILE:zmarlo> ${CMAKE_BINARY_DIR}/data
            ${CMAKE_BINARY_DIR}/setup-window)
  set_tests_properties(setup_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
