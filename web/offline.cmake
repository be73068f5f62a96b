# Writes the service worker (sw.js) into the published folder, listing the files it keeps with the digest of
# each (it keeps no other bytes under their names) and naming their store by a digest of them all, so that
# any change to any file is a new build to the browser.
# usage: cmake -DOUT=FOLDER -DTEMPLATE=web/sw.js -DFILES=index.html,zmarlo.js,... -P web/offline.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(listed "")
foreach(f ${FILES})
  if(NOT EXISTS ${OUT}/${f})
    message(FATAL_ERROR "${OUT}/${f} is missing")
  endif()
  file(SHA256 ${OUT}/${f} d)
  string(APPEND digests "${f} ${d}\n")
  if(listed)
    string(APPEND listed ", ")
  endif()
  string(APPEND listed "['${f}', '${d}']")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING ${whole} 0 16 ZM_VERSION)
set(ZM_FILES ${listed})
configure_file(${TEMPLATE} ${OUT}/sw.js @ONLY)
