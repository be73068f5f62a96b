# The fuzz targets: one libFuzzer target per loader or decoder that reads outside data, built with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (cmake -DZM_FUZZ=ON with clang; `make fuzz`, `make test`).
# Every target is also a test that runs it once over each input of its seed corpus.
file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
file(GLOB_RECURSE fuzz_tool_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
list(FILTER fuzz_tool_srcs EXCLUDE REGEX "/tools/main\\.cpp$")
add_custom_target(fuzz_all)
add_dependencies(fuzz_all game_data)
set(zm_fuzz_names "")
foreach(src ${fuzz_srcs})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  list(APPEND zm_fuzz_names ${name})
  set(target fuzz_${name})
  if(name STREQUAL "export")
    add_executable(${target} ${src} ${fuzz_tool_srcs})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  else()
    add_executable(${target} ${src})
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  # The settings, the keys and the rest of the program around the game are read from outside too.
  target_link_libraries(${target} PRIVATE zm_app)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_all ${target})
  add_test(NAME fuzz_corpus_${name}
    COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/data
            ${CMAKE_BINARY_DIR}/fuzz-work 0 ${name})
  set_tests_properties(fuzz_corpus_${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endforeach()
