# The Windows build (make windows), cross-compiled with MinGW-w64 (cmake/mingw-w64.cmake):
#   ZM_SOURCES       Debian's sources of zlib and speexdsp, as web/fetch-sources.sh leaves them
#   SDL2_DIR         SDL 2 built for Windows from Debian's source, as a static library (the Makefile builds it)
#   ZM_NATIVE_BUILD  the native build, whose asset tool has made the game data and the pause banner
# It makes zmarlo.exe, linked statically (no DLL to find elsewhere), and the zip a player unpacks anywhere:
# the program, the game data beside it, our mods in mods\ beside it (where Windows players put theirs too), the
# console font, the shipped demo, a README and the licences.
set(ZM_SOURCES "" CACHE PATH "Debian's sources of zlib and speexdsp")
set(ZM_NATIVE_BUILD "" CACHE PATH "The native build with the game data")
set(ZM_WINDOWS_OUT ${CMAKE_BINARY_DIR} CACHE PATH "The folder the zip goes to")
foreach(v ZM_SOURCES ZM_NATIVE_BUILD)
  if(NOT ${v})
    message(FATAL_ERROR "${v} is not set (make windows sets it)")
  endif()
endforeach()
set(ZM_CONSOLE_FONT /usr/share/consolefonts/Lat15-VGA16.psf.gz)
set(ZM_CONSOLE_FONT_COPYRIGHT /usr/share/doc/console-setup-linux/copyright)
set(ZM_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-x86-64-dev/copyright)

enable_language(C)
enable_language(RC)
enable_testing()

include(${CMAKE_SOURCE_DIR}/cmake/source-libraries.cmake)
zm_source_libraries(${ZM_SOURCES})
find_package(SDL2 REQUIRED CONFIG)
add_library(PkgConfig::SDL2 ALIAS SDL2::SDL2-static)

# A program's resources: the manifest, its icon (drawn by the native build's asset tool: the game's own, or
# with the setup program's mark) and its version information.
function(zm_program_resources target description ico_args)
  set(res ${CMAKE_BINARY_DIR}/resources)
  set(ico ${res}/${target}.ico)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${res}
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets ico ${ico} ${ico_args}
    DEPENDS ${ZM_NATIVE_BUILD}/zmarlo-assets
    COMMENT "Drawing ${target}.ico" VERBATIM)
  set(ZM_RC_MANIFEST ${CMAKE_SOURCE_DIR}/src/platform/windows/zmarlo.manifest)
  set(ZM_RC_ICON ${ico})
  set(ZM_RC_NAME ${target})
  set(ZM_RC_DESCRIPTION "${description}")
  set(ZM_RC_VERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  string(REPLACE ",," ",0," ZM_RC_VERSION "${ZM_RC_VERSION}")
  configure_file(${CMAKE_SOURCE_DIR}/src/platform/windows/program.rc.in ${res}/${target}.rc @ONLY)
  set_source_files_properties(${res}/${target}.rc PROPERTIES OBJECT_DEPENDS "${ico};${ZM_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${res}/${target}.rc ${ico})
endfunction()

function(zm_windows_targets)
  # A windowed program (no console of its own), its C and C++ runtimes and threads linked in. No time stamp
  # goes into a program: the same sources give the same bytes.
  add_executable(zmarlo ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  zm_program_resources(zmarlo "Zmarlo, a small VGA action game" "")
  target_link_libraries(zmarlo PRIVATE zm_app)
  target_compile_definitions(zmarlo PRIVATE ZM_DATA_FROM_PROGRAM="data")
  target_link_options(zmarlo PRIVATE -mwindows -static -s -Wl,--no-insert-timestamp)

  # zmarlo-setup.exe: the setup screen from a double-click, with an icon of its own.
  add_executable(zmarlo-setup ${CMAKE_SOURCE_DIR}/src/setup_launcher/zmarlo_setup.cpp)
  zm_program_resources(zmarlo-setup "Zmarlo setup: keys, gamepad, sound, display and mods" "--setup")
  target_compile_definitions(zmarlo-setup PRIVATE UNICODE _UNICODE)
  target_link_options(zmarlo-setup PRIVATE -mwindows -municode -static -s -Wl,--no-insert-timestamp)
  # The text screens' font beside the program, as in the zip, so the built program draws them too.
  add_custom_command(TARGET zmarlo POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${ZM_CONSOLE_FONT} $<TARGET_FILE_DIR:zmarlo>/Lat15-VGA16.psf.gz)

  # The folder the zip holds, under the zip's own name.
  set(name zmarlo-${PROJECT_VERSION}-windows-x64)
  set(stage ${CMAKE_BINARY_DIR}/zip/${name})
  set(zip ${ZM_WINDOWS_OUT}/${name}.zip)
  set(licences
    ${ZM_CONSOLE_FONT_COPYRIGHT}:console-font-copyright.txt
    ${CMAKE_SOURCE_DIR}/dist/copyright:licenses/zmarlo.txt
    ${ZM_SOURCES}/libsdl2/src/LICENSE.txt:licenses/SDL2.txt
    ${ZM_SOURCES}/zlib/src/LICENSE:licenses/zlib.txt
    ${ZM_SOURCES}/speexdsp/src/COPYING:licenses/speexdsp.txt
    ${ZM_MINGW_COPYRIGHT}:licenses/mingw-w64.txt)
  set(copies)
  foreach(pair ${licences})
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${from} ${stage}/${to})
  endforeach()
  add_custom_command(
    OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/data ${stage}/demos ${stage}/licenses
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zmarlo> ${stage}/zmarlo.exe
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zmarlo-setup> ${stage}/zmarlo-setup.exe
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZM_NATIVE_BUILD}/data ${stage}/data
    COMMAND ${CMAKE_COMMAND} -E rm -f ${stage}/data/.built
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/mods ${stage}/data/mods
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${stage}/data/mods ${stage}/mods
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/data/mods
    COMMAND ${CMAKE_COMMAND} -E copy ${ZM_CONSOLE_FONT} ${stage}/Lat15-VGA16.psf.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demos/minute.dem ${stage}/demos/minute.dem
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/windows/README.txt ${stage}/README.txt
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZM_WINDOWS_OUT}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/dist/windows/pack_zip.py ${CMAKE_BINARY_DIR}/zip ${name} ${zip}
            ${CMAKE_SOURCE_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/windows/pack_zip.py zmarlo zmarlo-setup ${ZM_NATIVE_BUILD}/data/.built ${CMAKE_SOURCE_DIR}/demos/minute.dem
            ${CMAKE_SOURCE_DIR}/dist/windows/README.txt ${CMAKE_SOURCE_DIR}/dist/copyright
    COMMENT "Packing ${name}.zip" VERBATIM)
  add_custom_target(zmarlo_zip ALL DEPENDS ${zip})
  set(ZM_WINDOWS_ZIP ${zip})
  set(ZM_WINDOWS_ZIP_FOLDER ${name})

  include(${CMAKE_SOURCE_DIR}/tests/windows/windows_tests.cmake)
endfunction()
