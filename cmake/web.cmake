# The browser build, configured with emcmake by `make web`:
#   ZM_WEB_SOURCES   Debian's sources of SDL 2 and zlib, as web/fetch-sources.sh leaves them
#   ZM_NATIVE_BUILD  the native build, whose asset tool has made the game data and the pause banner
#   ZM_WEB_OUT       the static folder to publish: index.html, zmarlo.js, zmarlo.wasm, zmarlo.data
# Besides the page it builds the game for node (zmarlo-node): the headless backend on the real files, which
# the tests run to check that the WebAssembly game plays frame for frame as the native one.
set(ZM_WEB_SOURCES "" CACHE PATH "Debian's sources of SDL 2 and zlib")
set(ZM_NATIVE_BUILD "" CACHE PATH "The native build with the game data")
set(ZM_WEB_OUT "" CACHE PATH "The folder the page goes to")
foreach(v ZM_WEB_SOURCES ZM_NATIVE_BUILD ZM_WEB_OUT)
  if(NOT ${v})
    message(FATAL_ERROR "${v} is not set (make web sets it)")
  endif()
endforeach()
set(ZM_CONSOLE_FONT /usr/share/consolefonts/Lat15-VGA16.psf.gz)
set(ZM_CONSOLE_FONT_COPYRIGHT /usr/share/doc/console-setup-linux/copyright)

enable_language(C)

# zlib: the library's own C files.
file(GLOB zlib_srcs ${ZM_WEB_SOURCES}/zlib/src/*.c)
if(NOT zlib_srcs)
  message(FATAL_ERROR "no zlib sources in ${ZM_WEB_SOURCES}/zlib/src")
endif()
add_library(zm_zlib STATIC ${zlib_srcs})
target_include_directories(zm_zlib SYSTEM PUBLIC ${ZM_WEB_SOURCES}/zlib/src)
target_compile_definitions(zm_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(zm_zlib PRIVATE -O2 -w)
add_library(ZLIB::ZLIB ALIAS zm_zlib)

# SDL 2 with its browser backends (canvas, keyboard, Gamepad API, Web Audio), built once into this tree.
set(ZM_SDL ${CMAKE_BINARY_DIR}/sdl2)
if(NOT EXISTS ${ZM_SDL}/lib/libSDL2.a)
  message(STATUS "Building SDL 2 for the browser, once (a few minutes; log in ${ZM_SDL}-build/build.log)")
  file(MAKE_DIRECTORY ${ZM_SDL}-build)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${ZM_WEB_SOURCES}/libsdl2/src -B ${ZM_SDL}-build
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
            -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DCMAKE_INSTALL_PREFIX=${ZM_SDL}
    COMMAND_ECHO NONE OUTPUT_FILE ${ZM_SDL}-build/configure.log ERROR_FILE ${ZM_SDL}-build/configure.log
    RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    include(ProcessorCount)
    ProcessorCount(cores)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${ZM_SDL}-build -j ${cores} --target install
                    OUTPUT_FILE ${ZM_SDL}-build/build.log ERROR_FILE ${ZM_SDL}-build/build.log RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0 OR NOT EXISTS ${ZM_SDL}/lib/libSDL2.a)
    message(FATAL_ERROR "SDL 2 did not build for the browser: see ${ZM_SDL}-build/*.log")
  endif()
endif()
add_library(PkgConfig::SDL2 STATIC IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  IMPORTED_LOCATION ${ZM_SDL}/lib/libSDL2.a IMPORTED_NO_SYSTEM TRUE
  INTERFACE_INCLUDE_DIRECTORIES ${ZM_SDL}/include/SDL2)

function(zm_web_targets)
  set(ZM_GENERATED ${ZM_NATIVE_BUILD}/generated)
  zm_module(game zm_imaging zm_flics zm_dsound zm_limems zm_joystick zm_keyboard zm_gmorph zm_beffects zm_oopobjs zm_vgakern zm_platform)
  target_include_directories(zm_game PUBLIC ${ZM_GENERATED})
  set(main_cpp ${CMAKE_SOURCE_DIR}/src/game/main.cpp)
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
    set(main_cpp ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  endif()
  set(common_link -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sSTACK_SIZE=1048576)

  # The page: the waits give the browser its turn (asyncify); the data and the console font are packed
  # beside the module and appear where the game looks for them; the settings live in the browser's storage.
  add_executable(zmarlo_web ${main_cpp})
  target_link_libraries(zmarlo_web PRIVATE zm_game)
  target_compile_definitions(zmarlo_web PRIVATE ZM_DATA_FROM_PROGRAM="/data")
  set_target_properties(zmarlo_web PROPERTIES OUTPUT_NAME zmarlo SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${ZM_WEB_OUT})
  target_link_options(zmarlo_web PRIVATE ${common_link} -sASYNCIFY -sENVIRONMENT=web -lidbfs.js
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]"
    "SHELL:--preload-file ${ZM_NATIVE_BUILD}/data@/data" "SHELL:--exclude-file *.built"
    "SHELL:--preload-file ${ZM_CONSOLE_FONT}@${ZM_CONSOLE_FONT}")
  set_property(TARGET zmarlo_web APPEND PROPERTY LINK_DEPENDS ${ZM_NATIVE_BUILD}/data/.built)
  add_custom_command(TARGET zmarlo_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${ZM_WEB_OUT}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${ZM_CONSOLE_FONT_COPYRIGHT} ${ZM_WEB_OUT}/console-font-copyright.txt)

  # The game for node, headless on the real files: the scripted runs and demos of the tests.
  add_executable(zmarlo_node ${main_cpp})
  target_link_libraries(zmarlo_node PRIVATE zm_game)
  target_compile_definitions(zmarlo_node PRIVATE ZM_DATA_FROM_PROGRAM="../share/zmarlo")
  set_target_properties(zmarlo_node PROPERTIES OUTPUT_NAME zmarlo-node SUFFIX ".js")
  target_link_options(zmarlo_node PRIVATE ${common_link} -sNODERAWFS=1 -sENVIRONMENT=node)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zmarlo-node
       CONTENT "#!/bin/sh\nexec node --no-experimental-fetch ${CMAKE_BINARY_DIR}/zmarlo-node.js \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  enable_testing()
  include(${CMAKE_SOURCE_DIR}/tests/web/web_tests.cmake)
endfunction()
