# The browser build's tests (make test-web, part of make test). The game built for node replays the shipped
# demo to its stored trace and passes the demo and scripted-run checks of the native build; its runs give
# the native game's traces, pictures and console text byte for byte; and the page plays in headless Chromium.
# Only the browser build (cmake/web.cmake) adds them.
if(NOT EMSCRIPTEN)
  return()
endif()
set(node_game ${CMAKE_BINARY_DIR}/zmarlo-node)
set(native_data ${ZM_NATIVE_BUILD}/data)
set(tests_dir ${CMAKE_SOURCE_DIR}/tests)
set(out ${CMAKE_BINARY_DIR}/web-test)
file(MAKE_DIRECTORY ${out})  # the reference pictures go there, whichever test runs first

foreach(mode record shipped refused timedemo)
  add_test(NAME node_demo_${mode}
    COMMAND ${CMAKE_COMMAND} -DGAME=${node_game} -DDATA=${native_data} -DSOURCE=${CMAKE_SOURCE_DIR}
            -DOUT=${out}/demo_${mode} -DMODE=${mode} -P ${tests_dir}/app/demos.cmake)
endforeach()
add_test(NAME node_scripted_run_10000_frames
  COMMAND ${CMAKE_COMMAND} -DGAME=${node_game} -DDATA=${native_data} -DSCRIPT=${tests_dir}/scripts/play.txt
          -DOUT=${out}/play -DFRAMES=10000 -DMODE=run -P ${tests_dir}/app/scripted_runs.cmake)
add_test(NAME node_same_as_native
  COMMAND ${CMAKE_COMMAND} -DNODE_GAME=${node_game} -DNATIVE_GAME=${ZM_NATIVE_BUILD}/zmarlo -DDATA=${native_data}
          -DSCRIPTS=${tests_dir}/scripts -DOUT=${out}/same -P ${CMAKE_CURRENT_LIST_DIR}/same_as_native.cmake)
add_test(NAME node_version
  COMMAND ${CMAKE_COMMAND} -DGAME=${node_game} -DVERSION=${PROJECT_VERSION} -DHOME=page -DMODE=version
          -P ${tests_dir}/app/scripted_runs.cmake)
set_tests_properties(node_demo_record node_demo_shipped node_demo_refused node_demo_timedemo
                     node_scripted_run_10000_frames node_same_as_native node_version PROPERTIES TIMEOUT 600 LABELS node)

# The page test knows play has begun by the game's own first play frame.
add_test(NAME web_play_reference
  COMMAND ${node_game} --headless --skip-intro --seed 7 --frames 2 --data ${native_data}
          --screenshot 0:${out}/play-reference.png)
set_tests_properties(web_play_reference PROPERTIES FIXTURES_SETUP play_reference LABELS browser)
add_test(NAME web_page
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/page_test.py --site ${ZM_WEB_OUT} --out ${out}/page
          --play-reference ${out}/play-reference.png)
set_tests_properties(web_page PROPERTIES TIMEOUT 300 LABELS browser FIXTURES_REQUIRED play_reference)
# The page on a phone's screen, by touch alone, online and then offline.
add_test(NAME web_phone
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/phone_test.py --site ${ZM_WEB_OUT} --out ${out}/phone
          --play-reference ${out}/play-reference.png)
set_tests_properties(web_phone PROPERTIES TIMEOUT 300 LABELS browser FIXTURES_REQUIRED play_reference)
# A new build replaces the kept files whole at the next visits, never mixed with the old ones.
add_test(NAME web_page_update
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/update_test.py --site ${ZM_WEB_OUT}
          --source ${CMAKE_SOURCE_DIR}/web --kept ${kept_list})
set_tests_properties(web_page_update PROPERTIES TIMEOUT 300 LABELS browser)
# The page's mods: added from a zip (refused with words when it would write outside its folder, holds no
# game file or is damaged), played, kept offline, removed.
add_test(NAME web_mods_reference
  COMMAND ${node_game} --headless --skip-intro --seed 7 --frames 2 --data ${native_data} --mod towers
          --screenshot 0:${out}/mods-reference.png)
set_tests_properties(web_mods_reference PROPERTIES FIXTURES_SETUP mods_reference LABELS browser)
add_test(NAME web_mods
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mods_test.py --site ${ZM_WEB_OUT} --out ${out}/mods
          --mod ${native_data}/mods/towers --play-reference ${out}/play-reference.png
          --mod-reference ${out}/mods-reference.png)
set_tests_properties(web_mods PROPERTIES TIMEOUT 300 LABELS browser
                     FIXTURES_REQUIRED "play_reference;mods_reference")
# Every screen by finger: the controls' sizes at six screens, the setup screen and the joystick question,
# Setup asking first, rest while hidden, and a console without warnings.
add_test(NAME web_finger
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/finger_test.py --site ${ZM_WEB_OUT} --out ${out}/finger
          --play-reference ${out}/play-reference.png)
set_tests_properties(web_finger PROPERTIES TIMEOUT 300 LABELS browser FIXTURES_REQUIRED play_reference)
