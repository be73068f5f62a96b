# The Windows build's tests (make test-windows, part of make test), run under Debian's Wine. The program
# replays the shipped demo to its stored trace and passes the demo and scripted-run checks of the native build;
# its runs give the native game's traces, pictures and console text byte for byte; the zip, unpacked into a
# folder whose name has a space and a letter outside ASCII, replays the demo started from another folder and
# plays the mod towers from mods\ beside the program; and
# in a window on a virtual display the first text screen shows as the native window shows it.
# Only the Windows build (cmake/windows.cmake) adds them.
if(NOT WIN32)
  return()
endif()
# Wine's launcher sits in its package's own folder, not on the PATH.
find_program(ZM_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(out ${CMAKE_BINARY_DIR}/wine-test)
# The game under Wine as a command like the native one. Wine's own messages are kept out of its output.
set(wine_run env WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${ZM_WINE})
set(wine_game ${CMAKE_BINARY_DIR}/zmarlo-wine)
file(GENERATE OUTPUT ${wine_game}
     CONTENT "#!/bin/sh\nexport WINEPREFIX='${wine_prefix}' WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=\nexec '${ZM_WINE}' '$<TARGET_FILE:zmarlo>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(native_data ${ZM_NATIVE_BUILD}/data)
set(tests_dir ${CMAKE_SOURCE_DIR}/tests)

# The first run sets up Wine's prefix (some seconds); the others wait for it. It asks for the usage text, which
# a windowed program writes to the shell that started it.
add_test(NAME wine_help
  COMMAND ${CMAKE_COMMAND} -DGAME=${wine_game} -DMODE=help -P ${CMAKE_CURRENT_LIST_DIR}/wine_runs.cmake)
set_tests_properties(wine_help PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)

# --version names the Windows build.
add_test(NAME wine_version
  COMMAND ${CMAKE_COMMAND} -DGAME=${wine_game} -DVERSION=${PROJECT_VERSION} -DMODE=version
          -P ${CMAKE_CURRENT_LIST_DIR}/wine_runs.cmake)
set_tests_properties(wine_version PROPERTIES TIMEOUT 300 LABELS wine FIXTURES_REQUIRED wine_prefix)

foreach(mode record shipped refused timedemo)
  add_test(NAME wine_demo_${mode}
    COMMAND ${CMAKE_COMMAND} -DGAME=${wine_game} -DDATA=${native_data} -DSOURCE=${CMAKE_SOURCE_DIR}
            -DOUT=${out}/demo_${mode} -DMODE=${mode} -P ${tests_dir}/app/demos.cmake)
endforeach()
add_test(NAME wine_scripted_run_10000_frames
  COMMAND ${CMAKE_COMMAND} -DGAME=${wine_game} -DDATA=${native_data} -DSCRIPT=${tests_dir}/scripts/play.txt
          -DOUT=${out}/play -DFRAMES=10000 -DMODE=run -P ${tests_dir}/app/scripted_runs.cmake)
add_test(NAME wine_same_as_native
  COMMAND ${CMAKE_COMMAND} -DNODE_GAME=${wine_game} -DSIDE=windows -DNATIVE_GAME=${ZM_NATIVE_BUILD}/zmarlo
          -DDATA=${native_data} -DSCRIPTS=${tests_dir}/scripts -DOUT=${out}/same
          -P ${tests_dir}/web/same_as_native.cmake)
add_test(NAME wine_zip
  COMMAND ${CMAKE_COMMAND} "-DWINE=${wine_run}" -DZIP=${ZM_WINDOWS_ZIP} -DFOLDER=${ZM_WINDOWS_ZIP_FOLDER}
          -DSOURCE=${CMAKE_SOURCE_DIR} -DOBJDUMP=x86_64-w64-mingw32-objdump -DOUT=${out}/zip -DMODE=zip
          -DNATIVE=${ZM_NATIVE_BUILD}/zmarlo -DNATIVE_DATA=${native_data}
          -P ${CMAKE_CURRENT_LIST_DIR}/wine_runs.cmake)
add_test(NAME wine_window
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_window.sh ${wine_game} ${ZM_NATIVE_BUILD}/zmarlo ${native_data}
          ${wine_prefix} ${out}/window)
set_tests_properties(wine_demo_record wine_demo_shipped wine_demo_refused wine_demo_timedemo
                     wine_scripted_run_10000_frames wine_same_as_native wine_zip wine_window
                     PROPERTIES TIMEOUT 600 LABELS wine FIXTURES_REQUIRED wine_prefix)
set_tests_properties(wine_window PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# What a Windows player meets around the game: its messages in the console under start /wait, the programs'
# icons, version information and manifest, and zmarlo-setup.exe starting the setup screen.
add_executable(zm_args_echo ${CMAKE_CURRENT_LIST_DIR}/args_echo.cpp)
target_link_options(zm_args_echo PRIVATE -mwindows -municode -static)
add_test(NAME wine_console_start_wait
  COMMAND ${CMAKE_COMMAND} "-DWINE=${wine_run}" -DGAME=$<TARGET_FILE:zmarlo> -DMODE=console
          -P ${CMAKE_CURRENT_LIST_DIR}/wine_extras.cmake)
add_test(NAME wine_resources
  COMMAND ${CMAKE_COMMAND} "-DEXES=$<TARGET_FILE:zmarlo>;$<TARGET_FILE:zmarlo-setup>" -DVERSION=${PROJECT_VERSION}
          -DOBJDUMP=x86_64-w64-mingw32-objdump -DSTRINGS=x86_64-w64-mingw32-strings -DMODE=resources
          -P ${CMAKE_CURRENT_LIST_DIR}/wine_extras.cmake)
add_test(NAME wine_setup_program
  COMMAND ${CMAKE_COMMAND} "-DWINE=${wine_run}" -DSETUP=$<TARGET_FILE:zmarlo-setup>
          -DECHO=$<TARGET_FILE:zm_args_echo> -DOUT=${out}/setup -DMODE=setup
          -P ${CMAKE_CURRENT_LIST_DIR}/wine_extras.cmake)
set_tests_properties(wine_console_start_wait wine_resources wine_setup_program
                     PROPERTIES TIMEOUT 300 LABELS wine FIXTURES_REQUIRED wine_prefix)

# The zip built again from a copy of the tree in a folder whose path has a space, with the same SDL and game
# data: byte for byte the same zip. It compiles the whole game again (some minutes).
add_test(NAME wine_zip_reproducible
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DZIP=${ZM_WINDOWS_ZIP} -DOUT=${out}/again
          -DZM_SOURCES=${ZM_SOURCES} -DSDL2_DIR=${SDL2_DIR} -DZM_NATIVE_BUILD=${ZM_NATIVE_BUILD}
          -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
          -P ${CMAKE_CURRENT_LIST_DIR}/zip_again.cmake)
set_tests_properties(wine_zip_reproducible PROPERTIES TIMEOUT 3600 LABELS "wine;slow")

# The default start in a window under Wine without a graphics card, beside a busy core: it holds 35 pictures a
# second (wine_pace.sh).
add_test(NAME wine_pace
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_pace.sh ${wine_game} ${native_data} ${out}/pace)
set_tests_properties(wine_pace PROPERTIES TIMEOUT 300 LABELS wine FIXTURES_REQUIRED wine_prefix
                     SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
