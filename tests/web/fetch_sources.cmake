# web/fetch-sources.sh takes its Debian mirror from the machine's apt sources and from nowhere else: with none
# it says so in one line and fetches nothing; with one it asks that mirror. Neither case reaches the network
# (the mirror named is a folder that does not exist). Included by the native build; run with cmake -P.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(NOT EMSCRIPTEN)
    add_test(NAME fetch_sources_takes_the_mirror_from_apt_only
      COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_SOURCE_DIR}/web/fetch-sources.sh
              -DOUT=${CMAKE_BINARY_DIR}/fetch-sources-test -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/etc/sources.list.d ${OUT}/etc/apt.conf.d ${OUT}/etc/preferences.d)
file(WRITE ${OUT}/apt.conf "Dir::Etc \"${OUT}/etc\";\n")

# No sources at all.
execute_process(COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${OUT}/apt.conf sh ${SCRIPT} ${OUT}/none zlib
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines count)
if(rc EQUAL 0 OR NOT count EQUAL 1 OR NOT err MATCHES "no Debian mirror" OR EXISTS ${OUT}/none/apt/sources.list)
  message(FATAL_ERROR "without a mirror: exit ${rc}, stderr:\n${err}\nstdout:\n${out}")
endif()

# Sources that name no Debian mirror (another vendor's list) count as none.
file(WRITE ${OUT}/etc/sources.list "deb [signed-by=/nonexistent.gpg] file:///nonexistent/vendor stable main\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${OUT}/apt.conf sh ${SCRIPT} ${OUT}/vendor zlib
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "no Debian mirror")
  message(FATAL_ERROR "with another vendor's list only: exit ${rc}\n${err}")
endif()

# A deb822 source: its mirror and release are the ones asked.
file(WRITE ${OUT}/etc/sources.list.d/debian.sources
     "Types: deb\nURIs: file:///nonexistent/debian\nSuites: trixie\nComponents: main\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env APT_CONFIG=${OUT}/apt.conf sh ${SCRIPT} ${OUT}/mirror zlib
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
file(READ ${OUT}/mirror/apt/sources.list asked)
if(NOT asked MATCHES "^deb-src .*file:///nonexistent/debian trixie main\n$")
  message(FATAL_ERROR "the private source line is '${asked}'")
endif()
