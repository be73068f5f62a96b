# Run with cmake -P by the Windows build's tests (windows_tests.cmake).
#   MODE help: the usage text reaches the shell that started the windowed program, with exit code 0, and
#              names Windows' README.txt and data folder.
#   MODE version: one line naming the program, the project's version and Windows, with exit code 0.
#   MODE zip:  the zip holds zmarlo-setup.exe, its text files have Windows' line ends, and its programs
#              need no DLL beyond Windows' own; unpacked into a folder whose name has a space
#              and a letter outside ASCII, it replays the shipped demo to its stored trace when started from another
#              folder, finding its data beside the program; it finds the mod towers in mods\ beside the
#              program and plays its level as the native game does (NATIVE, NATIVE_DATA).
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()  # added as tests by windows_tests.cmake
endif()
cmake_policy(SET CMP0054 NEW)
cmake_policy(SET CMP0057 NEW)  # IN_LIST

if(MODE STREQUAL "help")
  execute_process(COMMAND ${GAME} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: zmarlo .*exit status: 0 when")
    message(FATAL_ERROR "zmarlo.exe --help: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
  endif()
  # It speaks of Windows: no man page, no installed data folder.
  if(out MATCHES "man zmarlo|installed data" OR NOT out MATCHES "README.txt" OR NOT out MATCHES "beside zmarlo.exe")
    message(FATAL_ERROR "zmarlo.exe --help speaks of another home than Windows:\n${out}")
  endif()
  return()
endif()

if(MODE STREQUAL "version")
  execute_process(COMMAND ${GAME} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^zmarlo ${VERSION} \\(Windows\\)\r?\n$")
    message(FATAL_ERROR "zmarlo.exe --version: exit ${rc}, stdout:\n${out}\nstderr:\n${err}")
  endif()
  return()
endif()

# MODE zip
file(REMOVE_RECURSE ${OUT})
set(home "${OUT}/Spiele für alle")
file(MAKE_DIRECTORY "${home}" ${OUT}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY "${home}" RESULT_VARIABLE rc)
set(dir "${home}/${FOLDER}")
if(NOT rc EQUAL 0 OR NOT EXISTS "${dir}/zmarlo.exe")
  message(FATAL_ERROR "${ZIP} did not unpack into ${dir}")
endif()
foreach(f zmarlo-setup.exe data/zmarlo.gmp demos/minute.dem Lat15-VGA16.psf.gz console-font-copyright.txt
          README.txt)
  if(NOT EXISTS "${dir}/${f}")
    message(FATAL_ERROR "the zip lacks ${f}")
  endif()
endforeach()
# Every text file with Windows' line ends: no line end without its carriage return.
file(GLOB_RECURSE texts "${dir}/*.txt")
foreach(f ${texts})
  # As bytes ("0d 0a "): CMake's text reading drops carriage returns.
  file(READ "${f}" bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(FIND "${bytes}" "0d 0a " crlf)
  string(REPLACE "0d 0a " "" bare "${bytes}")
  string(FIND "${bare}" "0a " lf)
  if(crlf LESS 0 OR lf GREATER_EQUAL 0)
    message(FATAL_ERROR "${f} has line ends without a carriage return")
  endif()
endforeach()

# Every DLL the program loads is one that Windows itself has.
set(windows_dlls kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version advapi32 setupapi shell32 msvcrt
                 shlwapi cfgmgr32 hid dinput8 comdlg32 uuid)
foreach(exe zmarlo zmarlo-setup)
  execute_process(COMMAND ${OBJDUMP} -p "${dir}/${exe}.exe" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
  if(NOT rc EQUAL 0 OR NOT dlls)
    message(FATAL_ERROR "cannot read the DLLs ${exe}.exe imports")
  endif()
  foreach(line ${dlls})
    string(REGEX REPLACE "DLL Name: ([^.]+)\\.dll" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST windows_dlls)
      message(FATAL_ERROR "${exe}.exe needs ${dll}.dll, which Windows does not have")
    endif()
  endforeach()
endforeach()

execute_process(COMMAND ${WINE} "${dir}/zmarlo.exe" --headless --fps 0 --playdemo "${dir}/demos/minute.dem"
                        --trace trace.txt
                WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the unpacked game: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/tests/scripts/minute.trace
                        ${OUT}/elsewhere/trace.txt RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the unpacked game replays the shipped demo another way than its stored trace")
endif()

# The second level, shipped in mods\ beside the program: listed, and played as the native game plays it.
if(NOT EXISTS "${dir}/mods/towers/zmarlo.gmp" OR EXISTS "${dir}/data/mods")
  message(FATAL_ERROR "the zip does not hold the mod towers in mods\\ beside the program (and only there)")
endif()
execute_process(COMMAND ${WINE} "${dir}/zmarlo.exe" --list-mods
                WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "(^|\n)towers\t[^\n]*mods.towers\t")
  message(FATAL_ERROR "zmarlo.exe --list-mods: exit ${rc}, did not list towers beside the program:\n${out}${err}")
endif()
set(towers_run --headless --skip-intro --seed 7 --frames 400 --mod towers --script ${SOURCE}/tests/scripts/play.txt)
execute_process(COMMAND ${WINE} "${dir}/zmarlo.exe" ${towers_run} --trace towers.txt
                WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the unpacked game with --mod towers: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${NATIVE} --data ${NATIVE_DATA} ${towers_run} --trace ${OUT}/towers-native.txt
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/towers-native.txt ${OUT}/elsewhere/towers.txt
                RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR differ)
  message(FATAL_ERROR "the unpacked game plays the mod towers another way than the native game (native exit ${rc})")
endif()
