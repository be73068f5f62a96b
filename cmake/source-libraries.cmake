# zlib and speexdsp's resampler compiled from Debian's sources (web/fetch-sources.sh), for the builds that cannot
# take the system's libraries: the browser and Windows. They stand in for the system's targets by name.
function(zm_source_libraries sources)
  # zlib: the library's own C files.
  file(GLOB zlib_srcs ${sources}/zlib/src/*.c)
  if(NOT zlib_srcs)
    message(FATAL_ERROR "no zlib sources in ${sources}/zlib/src")
  endif()
  add_library(zm_zlib STATIC ${zlib_srcs})
  target_include_directories(zm_zlib SYSTEM PUBLIC ${sources}/zlib/src)
  target_compile_definitions(zm_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
  target_compile_options(zm_zlib PRIVATE -w)
  add_library(ZLIB::ZLIB ALIAS zm_zlib)

  # speexdsp: its resampler's one C file, with the type header its configure would write.
  set(speex ${sources}/speexdsp/src)
  if(NOT EXISTS ${speex}/libspeexdsp/resample.c)
    message(FATAL_ERROR "no speexdsp sources in ${speex}")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/speexdsp/speexdsp_config_types.h
    "#ifndef __SPEEX_TYPES_H__\n#define __SPEEX_TYPES_H__\n#include <stdint.h>\n"
    "typedef int16_t spx_int16_t;\ntypedef uint16_t spx_uint16_t;\n"
    "typedef int32_t spx_int32_t;\ntypedef uint32_t spx_uint32_t;\n#endif\n")
  add_library(zm_speexdsp STATIC ${speex}/libspeexdsp/resample.c)
  target_include_directories(zm_speexdsp SYSTEM PUBLIC ${speex}/include ${CMAKE_BINARY_DIR}/speexdsp)
  target_compile_definitions(zm_speexdsp PRIVATE FLOATING_POINT EXPORT=)
  target_compile_options(zm_speexdsp PRIVATE -w)
  add_library(PkgConfig::SPEEXDSP ALIAS zm_speexdsp)
endfunction()
