# Run with cmake -P by the Windows build's tests (windows_tests.cmake): what a Windows player meets around the
# game.
#   MODE console:    started from Wine's cmd with start /wait (no standard output of its own: a windowed
#                    program), zmarlo.exe still writes its usage and its complaints into that console.
#   MODE resources:  zmarlo.exe and zmarlo-setup.exe hold a manifest with per-monitor DPI awareness, an icon in
#                    the sizes Windows shows, and version information with the project's version (EXES).
#   MODE setup:      zmarlo-setup.exe, in a folder with spaces and a letter outside ASCII and started from
#                    another folder, starts the program beside it with --setup and nothing else, and ends
#                    with its exit code (ECHO stands in for zmarlo.exe).
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
cmake_policy(SET CMP0054 NEW)
cmake_policy(SET CMP0057 NEW)
separate_arguments(WINE)

if(MODE STREQUAL "console")
  # cmd in a console of its own, as a player's window has one: Wine draws it on a terminal (script's), with
  # escape sequences and cursor moves in place of some spaces, wrapped at 80 columns; those are taken out,
  # and the spaces with them, before the text is looked for.
  get_filename_component(dir ${GAME} DIRECTORY)
  set(wine_line "")
  foreach(word ${WINE})
    string(APPEND wine_line "'${word}' ")
  endforeach()
  foreach(case "--help|0|usage:zmarlo[--headless].*exitstatus:0when"
               "--fps x|2|zmarlo:--fpswantsanumberfrom0to1000,not'x'.*usage:zmarlo")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 args)
    list(GET case 1 want_rc)
    list(GET case 2 want)
    execute_process(COMMAND script -qec "${wine_line} cmd /c 'start /wait zmarlo.exe ${args}'" /dev/null
                    WORKING_DIRECTORY ${dir} INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE out TIMEOUT 120)
    string(ASCII 27 escape)
    string(REGEX REPLACE "${escape}\\[[0-9;?]*[A-Za-z]" "" text "${out}")
    string(REGEX REPLACE "[ \r\n]" "" text "${text}")
    string(REPLACE "[" "\\[" want "${want}")
    string(REPLACE "]" "\\]" want "${want}")
    if(NOT rc EQUAL want_rc OR NOT text MATCHES "${want}")
      message(FATAL_ERROR "start /wait zmarlo.exe ${args} in cmd: wanted exit ${want_rc} and '${want}' in the "
                          "console, got exit ${rc} and (without spaces):\n${text}")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "resources")
  foreach(exe ${EXES})
    get_filename_component(name ${exe} NAME_WE)
    execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    # Resource types (objdump's lines of the first level): 3 an icon's picture, 14 the icon (its pictures),
    # 16 the version, 24 the manifest.
    foreach(type 03 0e 10 18)
      if(NOT dump MATCHES "\n[0-9a-f]+   Entry: ID: 0x0000${type},")
        message(FATAL_ERROR "${name}.exe holds no resource of type 0x${type}:\n${dump}")
      endif()
    endforeach()
    string(REGEX MATCH "\n[0-9a-f]+   Entry: ID: 0x000003,.*\n[0-9a-f]+   Entry: ID: 0x00000e," pictures "${dump}")
    string(REGEX MATCHALL "\n[0-9a-f]+     Entry: ID: " entries "${pictures}")
    list(LENGTH entries count)
    if(NOT count EQUAL 6)
      message(FATAL_ERROR "${name}.exe's icon has ${count} pictures, not 6 (16 to 256 pixels)")
    endif()
    # The version's texts are UTF-16 in the program.
    execute_process(COMMAND ${STRINGS} -el ${exe} OUTPUT_VARIABLE wide)
    foreach(want "ProductName\nZmarlo\n" "ProductVersion\n${VERSION}\n" "FileVersion\n${VERSION}\n"
                 "OriginalFilename\n${name}.exe\n" "FileDescription\nZmarlo")
      string(FIND "${wide}" "${want}" at)
      if(at LESS 0)
        message(FATAL_ERROR "${name}.exe's version information lacks '${want}':\n${wide}")
      endif()
    endforeach()
    execute_process(COMMAND ${STRINGS} ${exe} OUTPUT_VARIABLE narrow)
    if(NOT narrow MATCHES "<dpiAwareness[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>"
       OR NOT narrow MATCHES "<dpiAware[^>]*>true/pm</dpiAware>")
      message(FATAL_ERROR "${name}.exe's manifest declares no per-monitor DPI awareness")
    endif()
  endforeach()
  return()
endif()

# MODE setup
file(REMOVE_RECURSE ${OUT})
set(dir "${OUT}/Spiele für alle/Z-MARLO (setup)")
file(MAKE_DIRECTORY "${dir}" "${OUT}/elsewhere")
file(COPY_FILE ${SETUP} "${dir}/zmarlo-setup.exe")
file(COPY_FILE ${ECHO} "${dir}/zmarlo.exe")
execute_process(COMMAND ${WINE} "${dir}/zmarlo-setup.exe" --fullscreen "two words" --setup
                WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS ${OUT}/elsewhere/args.txt)
  message(FATAL_ERROR "zmarlo-setup.exe started nothing (exit ${rc})\n${out}${err}")
endif()
file(READ ${OUT}/elsewhere/args.txt args)
if(NOT args MATCHES "^program [A-Z]:[^\n]*\\\\Spiele für alle\\\\Z-MARLO \\(setup\\)\\\\zmarlo.exe\narg --setup\n$")
  message(FATAL_ERROR "zmarlo-setup.exe started the program beside it another way:\n${args}")
endif()
if(NOT rc EQUAL 7)
  message(FATAL_ERROR "zmarlo-setup.exe ended with ${rc}, not the game's exit code 7")
endif()
