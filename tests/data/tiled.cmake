# The level in Tiled, both ways. level_tiled_round_trip: the shipped level goes through `level export` (in
# every layer encoding) and `level import` byte for byte, and a refusal is one line with exit code 2.
# level_tiled_resave: Debian's Tiled re-saves the exported map as TMX and as JSON in each encoding, and each
# imports to the same level; tmxrasterizer's picture of the map's tile layer equals the tool's own picture
# of the level, pixel for pixel. Skipped only when tiled is not installed.
# Included by the build to add the tests; run with cmake -P by the tests themselves.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo-assets)
    foreach(part round_trip resave)
      add_test(NAME level_tiled_${part}
        COMMAND ${CMAKE_COMMAND} -DPART=${part} -DTOOL=$<TARGET_FILE:zmarlo-assets> -DDATA=${ZM_DATA}
                -DWORK=${CMAKE_BINARY_DIR}/tiled-test/${part} -P ${CMAKE_CURRENT_LIST_FILE})
      set_tests_properties(level_tiled_${part} PROPERTIES TIMEOUT 600)
    endforeach()
    set_tests_properties(level_tiled_resave PROPERTIES SKIP_REGULAR_EXPRESSION "tiled is not installed")
  endif()
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(level ${DATA}/zmarlo.gmp)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "${cmd}: exit ${rc}\n${out}${err}")
  endif()
endfunction()

function(same_level map)
  run(${TOOL} level import ${map} ${map}.gmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${level} ${map}.gmp RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${map} imports to another level than ${level}")
  endif()
endfunction()

set(encodings csv base64 zlib gzip)

if(PART STREQUAL "round_trip")
  foreach(enc ${encodings})
    run(${TOOL} level export ${level} ${WORK}/${enc} --encoding ${enc})
    foreach(f level.tmx tiles.png background.png)
      if(NOT EXISTS ${WORK}/${enc}/${f})
        message(FATAL_ERROR "level export wrote no ${f}")
      endif()
    endforeach()
    same_level(${WORK}/${enc}/level.tmx)
  endforeach()
  # a refusal: one line naming the file and the place, exit code 2
  file(READ ${WORK}/csv/level.tmx good)
  string(REPLACE "infinite=\"0\"" "infinite=\"1\"" infinite "${good}")
  file(WRITE ${WORK}/csv/infinite.tmx "${infinite}")
  execute_process(COMMAND ${TOOL} level import ${WORK}/csv/infinite.tmx ${WORK}/infinite.gmp
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo-assets: [^\n]*infinite.tmx:2: an infinite map[^\n]*\n$" OR EXISTS ${WORK}/infinite.gmp)
    message(FATAL_ERROR "an infinite map: exit ${rc}, stderr:\n${err}")
  endif()
  # an empty map file is refused by the export the same way
  file(WRITE ${WORK}/short.gmp "")
  execute_process(COMMAND ${TOOL} level export ${WORK}/short.gmp ${WORK}/short
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^zmarlo-assets: [^\n]*short.gmp: not a level[^\n]*\n$")
    message(FATAL_ERROR "a map file cut short: exit ${rc}, stderr:\n${err}")
  endif()
  return()
endif()

find_program(TILED tiled)
find_program(RASTERIZER tmxrasterizer)
if(NOT TILED OR NOT RASTERIZER)
  message("tiled is not installed (make test-deps installs it): Tiled's re-saves not checked")
  return()
endif()
# Tiled without a display, its settings kept in the test's folder
set(qt ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home
       XDG_RUNTIME_DIR=${WORK}/home)
file(MAKE_DIRECTORY ${WORK}/home)

# Tiled keeps the layer encoding of the map it reads: export in each, re-save as TMX and JSON
foreach(enc ${encodings})
  set(d ${WORK}/${enc})
  run(${TOOL} level export ${level} ${d} --encoding ${enc})
  foreach(format tmx json)
    run(${qt} ${TILED} --export-map ${format} ${d}/level.tmx ${d}/resaved.${format})
    file(READ ${d}/resaved.${format} text)
    # the re-save really is in the encoding
    if(enc STREQUAL "csv")
      set(want "encoding=\"csv\"|\"data\":\\[")
    elseif(enc STREQUAL "base64")
      set(want "encoding=\"base64\">|\"encoding\":\"base64\"")
    else()
      set(want "compression=\"${enc}\"|\"compression\":\"${enc}\"")
    endif()
    if(NOT text MATCHES "${want}")
      message(FATAL_ERROR "Tiled's ${format} re-save of the ${enc} map is not in that encoding:\n${text}")
    endif()
    same_level(${d}/resaved.${format})
  endforeach()
endforeach()

# tmxrasterizer's picture of the tile layer against the tool's picture of the level (colour 0 black)
run(${qt} ${RASTERIZER} --hide-layer background --hide-layer start ${WORK}/csv/level.tmx ${WORK}/tiled.png)
run(${TOOL} export ${level} ${WORK}/ours)
# (clear pixels of the rasterizer's picture on black, as the tool draws colour 0)
run(convert ${WORK}/tiled.png -background black -alpha remove -alpha off ${WORK}/tiled-on-black.png)
execute_process(COMMAND compare -metric AE ${WORK}/tiled-on-black.png ${WORK}/ours/zmarlo-map.png ${WORK}/difference.png
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE differing)
if(NOT rc EQUAL 0 OR NOT differing STREQUAL "0")
  message(FATAL_ERROR "tmxrasterizer's picture of the level differs from the tool's in ${differing} pixels "
                      "(see ${WORK}/difference.png)")
endif()
