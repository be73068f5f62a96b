# The browser build, configured with emcmake by `make web`:
#   ZM_WEB_SOURCES   Debian's sources of SDL 2, zlib and speexdsp, as web/fetch-sources.sh leaves them
#   ZM_NATIVE_BUILD  the native build, whose asset tool has made the game data and the pause banner
#   ZM_WEB_OUT       the static folder to publish: index.html, zmarlo.js, zmarlo.wasm, zmarlo.data
# Besides the page it builds the game for node (zmarlo-node): the headless backend on the real files, which
# the tests run to check that the WebAssembly game plays frame for frame as the native one.
set(ZM_WEB_SOURCES "" CACHE PATH "Debian's sources of SDL 2, zlib and speexdsp")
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
enable_testing()

include(${CMAKE_SOURCE_DIR}/cmake/source-libraries.cmake)
zm_source_libraries(${ZM_WEB_SOURCES})

# SDL 2 with its browser backends (canvas, keyboard, Gamepad API, Web Audio), compiled as SDL's own
# configuration for emscripten (SDL_config_emscripten.h) lays it out: the core, and for each subsystem its
# browser driver. SDL's CMake configure would link a test program for each of its checks, which takes many
# times as long here as compiling the library does.
set(sdl ${ZM_WEB_SOURCES}/libsdl2/src)
if(NOT EXISTS ${sdl}/include/SDL_config_emscripten.h)
  message(FATAL_ERROR "no SDL 2 sources in ${sdl}")
endif()
set(sdl_folders
  src src/atomic src/audio src/cpuinfo src/dynapi src/events src/file src/haptic src/hidapi src/joystick
  src/libm src/locale src/misc src/power src/render src/render/opengles2 src/render/software src/sensor
  src/stdlib src/thread src/timer src/video src/video/yuv2rgb
  src/audio/emscripten src/audio/disk src/audio/dummy src/joystick/emscripten src/haptic/dummy
  src/sensor/dummy src/loadso/dlopen src/thread/generic src/timer/unix src/video/emscripten
  src/power/emscripten src/filesystem/emscripten src/misc/emscripten src/locale/emscripten)
set(sdl_srcs)
foreach(folder ${sdl_folders})
  file(GLOB found ${sdl}/${folder}/*.c)
  list(APPEND sdl_srcs ${found})
endforeach()
add_library(zm_sdl2 STATIC ${sdl_srcs})
target_include_directories(zm_sdl2 PUBLIC ${sdl}/include)
target_include_directories(zm_sdl2 PRIVATE ${sdl}/src ${sdl}/src/video/khronos)
target_compile_options(zm_sdl2 PRIVATE -w)
add_library(PkgConfig::SDL2 ALIAS zm_sdl2)

function(zm_web_targets)
  # The game's own code with WebAssembly's 128-bit vectors and bulk memory (every browser and node of the
  # last years runs them): the blits' sixteen-byte steps are one instruction each instead of sixteen, and a
  # row copied is one memory.copy instead of the C library's copy, which goes byte by byte where the two
  # rows do not share an alignment (the wave's and the view's rows).
  foreach(module platform ${ZM_MODULE_NAMES})
    get_target_property(kind zm_${module} TYPE)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(zm_${module} PRIVATE -msimd128 -mbulk-memory)
    endif()
  endforeach()
  set(main_cpp ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  # Optimised at the link too: without it emcc leaves the module (and asyncify's rewrite of it) as it is.
  set(common_link -O3 -msimd128 -mbulk-memory -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

  # The page: the waits give the browser its turn (asyncify); the data and the console font are packed
  # beside the module and appear where the game looks for them; the settings live in the browser's storage.
  add_executable(zmarlo_web ${main_cpp})
  target_link_libraries(zmarlo_web PRIVATE zm_app)
  target_compile_definitions(zmarlo_web PRIVATE ZM_DATA_FROM_PROGRAM="/data")
  set_target_properties(zmarlo_web PROPERTIES OUTPUT_NAME zmarlo SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${ZM_WEB_OUT})
  # SDL's browser audio calls two helpers of emscripten's runtime that are only linked in when asked for.
  # A function called from one place is inlined there only when small: left to itself the optimiser folds
  # every such function into main, and the browser compiles that one function, grown several times over by
  # asyncify, for hundreds of milliseconds before the game can start.
  target_link_options(zmarlo_web PRIVATE ${common_link} -sASYNCIFY -sENVIRONMENT=web -lidbfs.js
    -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=30
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_js_functions.json
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
    "SHELL:--preload-file ${ZM_NATIVE_BUILD}/data@/data" "SHELL:--exclude-file *.built"
    "SHELL:--preload-file ${ZM_CONSOLE_FONT}@${ZM_CONSOLE_FONT}")
  set_property(TARGET zmarlo_web APPEND PROPERTY LINK_DEPENDS ${ZM_NATIVE_BUILD}/data/.built)
  add_custom_command(TARGET zmarlo_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${ZM_WEB_OUT}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${ZM_CONSOLE_FONT_COPYRIGHT} ${ZM_WEB_OUT}/console-font-copyright.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${ZM_NATIVE_BUILD}/icons/hicolor/32x32/apps/zmarlo.png ${ZM_WEB_OUT}/icon.png)

  # For a phone's home screen: the manifest, the icons at the sizes phones ask for (and one a phone may cut to
  # its own shape), pictures of play held either way for the offer to install, the touch controls, and the
  # service worker that keeps every file of the page for play without a network (written last).
  set(page_files index.html bridge.js mods.js touch.js page.js sound-worklet.js touch.css manifest.webmanifest)
  set(kept_files ${page_files} zmarlo.js zmarlo.wasm zmarlo.data icon.png icon-180.png icon-192.png icon-512.png
                 icon-maskable-512.png shot-wide.png shot-narrow.png console-font-copyright.txt)
  list(TRANSFORM page_files PREPEND ${CMAKE_SOURCE_DIR}/web/ OUTPUT_VARIABLE page_sources)
  string(REPLACE ";" "," kept_list "${kept_files}")
  add_custom_command(OUTPUT ${ZM_WEB_OUT}/sw.js
    COMMAND ${CMAKE_COMMAND} -E copy ${page_sources} ${ZM_WEB_OUT}
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets icon 180 ${ZM_WEB_OUT}/icon-180.png
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets icon 192 ${ZM_WEB_OUT}/icon-192.png
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets icon 512 ${ZM_WEB_OUT}/icon-512.png
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets icon 512 ${ZM_WEB_OUT}/icon-maskable-512.png --maskable
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo --headless --skip-intro --seed 7 --frames 120 --data ${ZM_NATIVE_BUILD}/data
            --screenshot 119:${CMAKE_BINARY_DIR}/play-shot.png
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets shot ${CMAKE_BINARY_DIR}/play-shot.png 1280 720 ${ZM_WEB_OUT}/shot-wide.png
    COMMAND ${ZM_NATIVE_BUILD}/zmarlo-assets shot ${CMAKE_BINARY_DIR}/play-shot.png 720 1280 ${ZM_WEB_OUT}/shot-narrow.png
    COMMAND ${CMAKE_COMMAND} -DOUT=${ZM_WEB_OUT} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
            -DFILES=${kept_list} -P ${CMAKE_SOURCE_DIR}/web/offline.cmake
    DEPENDS zmarlo_web ${page_sources} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/offline.cmake
            ${ZM_NATIVE_BUILD}/zmarlo-assets ${ZM_NATIVE_BUILD}/zmarlo
    COMMENT "The page's files for phones and for play without a network" VERBATIM)
  add_custom_target(web_page ALL DEPENDS ${ZM_WEB_OUT}/sw.js)

  # The game for node, headless on the real files: the scripted runs and demos of the tests.
  add_executable(zmarlo_node ${main_cpp})
  target_link_libraries(zmarlo_node PRIVATE zm_app)
  target_compile_definitions(zmarlo_node PRIVATE ZM_DATA_FROM_PROGRAM="../share/zmarlo")
  set_target_properties(zmarlo_node PROPERTIES OUTPUT_NAME zmarlo-node SUFFIX ".js")
  target_link_options(zmarlo_node PRIVATE ${common_link} -sNODERAWFS=1 -sENVIRONMENT=node)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zmarlo-node
       CONTENT "#!/bin/sh\nexec node --no-experimental-fetch ${CMAKE_BINARY_DIR}/zmarlo-node.js \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  # The frame benchmark for node (make web-bench), once Google Benchmark's sources have been fetched.
  set(gbench ${ZM_WEB_SOURCES}/benchmark/src)
  if(EXISTS ${gbench}/src/benchmark.cc)
    file(GLOB gbench_srcs ${gbench}/src/*.cc)
    list(FILTER gbench_srcs EXCLUDE REGEX "benchmark_main\\.cc$")
    add_library(zm_gbench STATIC EXCLUDE_FROM_ALL ${gbench_srcs})
    target_include_directories(zm_gbench PUBLIC ${gbench}/include)
    target_compile_definitions(zm_gbench PUBLIC BENCHMARK_STATIC_DEFINE PRIVATE HAVE_STD_REGEX)
    target_compile_options(zm_gbench PRIVATE -w)
    add_executable(zmarlo_bench_node EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/frame_bench.cpp
                   ${CMAKE_SOURCE_DIR}/bench/main.cpp)
    target_compile_options(zmarlo_bench_node PRIVATE -msimd128 -mbulk-memory)
    target_link_libraries(zmarlo_bench_node PRIVATE zm_game zm_gbench)
    target_compile_definitions(zmarlo_bench_node PRIVATE ZM_DATA_DIR="${ZM_NATIVE_BUILD}/data")
    set_target_properties(zmarlo_bench_node PROPERTIES SUFFIX ".js")
    target_link_options(zmarlo_bench_node PRIVATE ${common_link} -sNODERAWFS=1 -sENVIRONMENT=node)
  endif()

  include(${CMAKE_SOURCE_DIR}/tests/web/web_tests.cmake)
endfunction()
