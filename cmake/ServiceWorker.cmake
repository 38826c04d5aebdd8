# Writes the page's service worker from its template: the build's files, and
# a store named after their contents.
#   cmake -DTEMPLATE=sw.js -DFOLDER=build-web -DFILES="index.html;Velkaro.js"
#         -DOUTPUT=build-web/sw.js -P ServiceWorker.cmake
set(contents "")
set(list "")
foreach(file IN LISTS FILES)
  file(SHA256 "${FOLDER}/${file}" digest)
  string(APPEND contents "${file} ${digest}\n")
  string(SUBSTRING "${digest}" 0 32 digest)
  string(APPEND list "\"${file}\": \"${digest}\", ")
endforeach()
string(REGEX REPLACE ", $" "" list "${list}")
file(READ "${TEMPLATE}" template)
# Its comments stay in the source: every visitor would download them.
string(REGEX REPLACE "(^|\n) *//[^\n]*" "" template "${template}")
string(REGEX REPLACE "^\n+" "" template "${template}")
# The worker's own text counts as well: a changed worker is a new build.
string(SHA256 build "${contents}${template}")
string(SUBSTRING "${build}" 0 16 build)
set(VELKARO_BUILD "${build}")
set(VELKARO_FILES "${list}")
string(CONFIGURE "${template}" worker @ONLY)
file(WRITE "${OUTPUT}.tmp" "${worker}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
