# Run with cmake -P by the Windows build's tests (windows_tests.cmake): the tree copied into a folder whose path
# has a space, its Windows build configured and built there with the same SDL and game data (the zip only),
# gives the zip ZIP byte for byte.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
file(REMOVE_RECURSE ${OUT})
set(tree "${OUT}/a folder with spaces/zmarlo")
file(MAKE_DIRECTORY "${tree}")
# The tree as a clone has it, with Debian's sources the Makefile fetches into it (SDL's licence only: SDL
# itself is the prebuilt library).
execute_process(COMMAND git -C ${SOURCE} -c core.quotePath=false ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE files RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the tree's files")
endif()
string(REPLACE "\n" ";" files "${files}")
foreach(f ${files})
  if(EXISTS "${SOURCE}/${f}" AND NOT IS_DIRECTORY "${SOURCE}/${f}")
    get_filename_component(to "${tree}/${f}" DIRECTORY)
    file(COPY "${SOURCE}/${f}" DESTINATION "${to}")
  endif()
endforeach()
get_filename_component(sources_name ${ZM_SOURCES} NAME)
set(sources "${tree}/${sources_name}")
file(COPY ${ZM_SOURCES}/zlib ${ZM_SOURCES}/speexdsp DESTINATION "${sources}")
file(COPY ${ZM_SOURCES}/libsdl2/src/LICENSE.txt DESTINATION "${sources}/libsdl2/src")

# The entries' time is the last commit's when the zip was packed: the same here, though a commit since has
# not packed it again.
execute_process(COMMAND python3 -c "import calendar, sys, zipfile
print(calendar.timegm(zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time + (0, 0, 0)))" ${ZIP}
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot read the time of ${ZIP}'s entries")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
set(build "${tree}/build-windows/game")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${tree}" -B "${build}" "-DCMAKE_TOOLCHAIN_FILE=${tree}/cmake/mingw-w64.cmake"
                        -DCMAKE_BUILD_TYPE=Release "-DZM_SOURCES=${sources}" -DSDL2_DIR=${SDL2_DIR}
                        -DZM_NATIVE_BUILD=${ZM_NATIVE_BUILD} "-DZM_WINDOWS_OUT=${tree}/build-windows"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the copy failed:\n${err}")
endif()
execute_process(COMMAND nice ${CMAKE_COMMAND} --build "${build}" -j 2 --target zmarlo_zip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the copy's zip failed:\n${out}\n${err}")
endif()
get_filename_component(name ${ZIP} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ZIP} "${tree}/build-windows/${name}" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the zip built in '${tree}' differs from ${ZIP}")
endif()
file(REMOVE_RECURSE ${OUT})
