# Every level we ship is fair by the asset tool's own check: the game's level and each mod's in the built
# data, and each mod of assets/mods has its level built. Included by the build to add the test; run with
# cmake -P by the test itself to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME level_check_every_shipped_level
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:zmarlo-assets> -DDATA=${CMAKE_BINARY_DIR}/data
            -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${CMAKE_BINARY_DIR}/level-check -P ${CMAKE_CURRENT_LIST_FILE})
  return()
endif()

file(GLOB mod_sources LIST_DIRECTORIES true ${SOURCE}/assets/mods/*)
foreach(mod ${mod_sources})
  get_filename_component(name ${mod} NAME)
  if(EXISTS ${mod}/level.txt AND NOT EXISTS ${DATA}/mods/${name}/zmarlo.gmp)
    message(FATAL_ERROR "the mod ${name} has a level in assets/ but none in ${DATA}/mods/${name}")
  endif()
endforeach()
file(GLOB levels ${DATA}/zmarlo.gmp ${DATA}/mods/*/zmarlo.gmp)
if(NOT EXISTS ${DATA}/zmarlo.gmp)
  message(FATAL_ERROR "no level in ${DATA}")
endif()
file(MAKE_DIRECTORY ${OUT})
set(unfair)
foreach(level ${levels})
  file(RELATIVE_PATH name ${DATA} ${level})
  string(REPLACE "/" "-" picture ${name})
  execute_process(COMMAND ${TOOL} level check ${level} ${OUT}/${picture}.png
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "${out}")
  if(NOT rc EQUAL 0)
    list(APPEND unfair "${name} (exit ${rc})")
  endif()
endforeach()
if(unfair)
  message(FATAL_ERROR "not fair: ${unfair}")
endif()
