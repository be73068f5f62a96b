# Installing: the man page and --help name the same options, the desktop entry and AppStream metadata
# validate, and the Debian package is the same from the same tree and from the same sources in another
# folder, passes lintian and installs into an empty
# root where the game runs headless from any folder, with no build path in the installed tree. Included by
# the build to add the tests; run with cmake -P by the tests themselves to do the checking.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET zmarlo)
    add_test(NAME install_man_page_matches_help
      COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zmarlo> -DMAN=${CMAKE_SOURCE_DIR}/dist/zmarlo.6
              -DMODE=man -P ${CMAKE_CURRENT_LIST_FILE})
    add_test(NAME install_desktop_and_metainfo_validate
      COMMAND ${CMAKE_COMMAND} -DDIST=${CMAKE_SOURCE_DIR}/dist -DMODE=validate -P ${CMAKE_CURRENT_LIST_FILE})
    add_test(NAME install_package_runs_from_an_empty_root
      COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}
              -DOUT=${CMAKE_BINARY_DIR}/package-test -DSANITIZED=${ZM_SANITIZE} -DMODE=package
              -P ${CMAKE_CURRENT_LIST_FILE})
    # It builds the game a second time, in another folder: minutes, so it is labelled slow and left out of
    # the quick loop (make test-plain); make test runs it.
    set_tests_properties(install_package_runs_from_an_empty_root PROPERTIES RUN_SERIAL TRUE TIMEOUT 3600
                         LABELS slow)
  endif()
  return()
endif()

if(MODE STREQUAL "man")
  execute_process(COMMAND ${GAME} --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zmarlo --help: exit ${rc}")
  endif()
  file(READ ${MAN} man)
  string(REGEX MATCHALL "--[a-z][a-z-]*" help_options "${help}")
  # roff writes a dash as \-
  string(REPLACE "\\-" "-" man "${man}")
  string(REGEX MATCHALL "--[a-z][a-z-]*" man_options "${man}")
  foreach(list help_options man_options)
    list(REMOVE_DUPLICATES ${list})
    list(SORT ${list})
  endforeach()
  if(NOT help_options STREQUAL man_options)
    message(FATAL_ERROR "--help names: ${help_options}\nthe man page names: ${man_options}")
  endif()
  return()
endif()

if(MODE STREQUAL "validate")
  execute_process(COMMAND desktop-file-validate ${DIST}/zmarlo.desktop RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: exit ${rc}\n${out}")
  endif()
  execute_process(COMMAND appstreamcli validate --no-net ${DIST}/local.zmarlo.Zmarlo.metainfo.xml
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: exit ${rc}\n${out}")
  endif()
  return()
endif()

# MODE package
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/root ${OUT}/elsewhere)
# As make package does it: the files' times are those of the last commit.
execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct OUTPUT_VARIABLE EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR EPOCH STREQUAL "")
  set(EPOCH 0)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
                        cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT}/deb
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${OUT}/deb/*.deb)
if(NOT rc EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack: exit ${rc}\n${out}")
endif()
list(GET debs 0 deb)
execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libsdl2" OR NOT depends MATCHES "console-setup-linux")
  message(FATAL_ERROR "the package does not depend on SDL and the console font: '${depends}'")
endif()
# The same tree gives the same bytes.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
                        cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT}/again
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
get_filename_component(deb_name ${deb} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${deb} ${OUT}/again/${deb_name} RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR differ)
  message(FATAL_ERROR "two packages from the same tree differ (cpack exit ${rc})")
endif()
# The same sources in another folder, built there, give the same bytes too: no folder's name reaches the
# program. The game, its tool and its data are built again (not the tests); a sanitized program is no program
# to ship, so only the plain build does it.
if(NOT SANITIZED)
  set(other ${OUT}/other-folder/zmarlo-source)
  file(MAKE_DIRECTORY ${other})
  # What git knows of the working tree (changes not yet committed included), else the tree without its builds;
  # built in its own build/ as make does (the build names the sources relative to it).
  execute_process(COMMAND git -C ${SOURCE} ls-files -z --cached --others --exclude-standard
                  COMMAND tar --null --ignore-failed-read -C ${SOURCE} -T - -cf -
                  COMMAND tar -xf - -C ${other}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${other}/CMakeLists.txt)
    file(REMOVE_RECURSE ${other})
    file(COPY ${SOURCE}/ DESTINATION ${other} REGEX "/(\\.git|build[^/]*)$" EXCLUDE)
  endif()
  foreach(var CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER)
    file(STRINGS ${BUILD}/CMakeCache.txt line REGEX "^${var}:")
    string(REGEX REPLACE "^[^=]*=" "" ${var} "${line}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${other} -B ${other}/build
                          -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
                          -DZM_BENCH=OFF -DZM_TESTS=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${other}/build -j ${cores}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building in another folder: exit ${rc}\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
                          cpack -G DEB --config ${other}/build/CPackConfig.cmake -B ${OUT}/elsewhere-deb
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${deb} ${OUT}/elsewhere-deb/${deb_name}
                  RESULT_VARIABLE differ)
  if(NOT rc EQUAL 0 OR differ)
    execute_process(COMMAND sh -c "cmp -l \"$0\" \"$1\" | wc -l" ${deb} ${OUT}/elsewhere-deb/${deb_name}
                    OUTPUT_VARIABLE bytes OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(FATAL_ERROR "the package built in ${other} differs from this one in ${bytes} bytes (cpack exit ${rc})\n${out}")
  endif()
  file(REMOVE_RECURSE ${OUT}/other-folder)
endif()
# Debian's checker finds nothing to say. A sanitized program is no program to ship: there only errors count.
if(SANITIZED)
  set(fail_on error)
else()
  set(fail_on warning)
endif()
execute_process(COMMAND lintian --fail-on ${fail_on} ${deb} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian ${deb_name}: exit ${rc}\n${out}")
endif()
execute_process(COMMAND dpkg-deb -x ${deb} ${OUT}/root RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x: exit ${rc}")
endif()
foreach(f usr/games/zmarlo usr/share/zmarlo/zmarlo.gmp usr/share/zmarlo/demos/minute.dem
          usr/share/doc/zmarlo/copyright usr/share/doc/zmarlo/changelog.gz usr/share/man/man6/zmarlo.6.gz
          usr/share/applications/zmarlo.desktop
          usr/share/metainfo/local.zmarlo.Zmarlo.metainfo.xml
          usr/share/icons/hicolor/16x16/apps/zmarlo.png usr/share/icons/hicolor/256x256/apps/zmarlo.png)
  if(NOT EXISTS ${OUT}/root/${f})
    message(FATAL_ERROR "the package has no ${f}")
  endif()
endforeach()
# From a folder without the game's files, the installed game finds its own data.
execute_process(
  COMMAND ${OUT}/root/usr/games/zmarlo --headless --playdemo ${OUT}/root/usr/share/zmarlo/demos/minute.dem
          --fps 0 --frames 100 --trace ${OUT}/trace.txt
  WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(STRINGS ${OUT}/trace.txt lines)
list(LENGTH lines count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 100)
  message(FATAL_ERROR "installed game: exit ${rc}, ${count} trace lines\n${err}")
endif()
# No build or source path anywhere in the installed tree. A sanitized program keeps its source file names for
# its reports whatever strip and prefix maps do, so there only the data is checked.
file(GLOB_RECURSE installed ${OUT}/root/*)
if(SANITIZED)
  list(FILTER installed EXCLUDE REGEX "/usr/games/")
endif()
foreach(f ${installed})
  foreach(path ${BUILD} ${SOURCE})
    file(STRINGS ${f} hits REGEX "${path}")
    if(hits)
      message(FATAL_ERROR "${f} holds the path ${path}")
    endif()
  endforeach()
endforeach()
