# Writes the page's start script from its configured text, with the size of
# the module as built.
#   cmake -DTEMPLATE=start.js.in -DMODULE=page/Velkaro.wasm -DOUTPUT=page/start.js
#         -P StartScript.cmake
file(SIZE "${MODULE}" VELKARO_MODULE_BYTES)
file(READ "${TEMPLATE}" template)
string(CONFIGURE "${template}" script @ONLY)
file(WRITE "${OUTPUT}.tmp" "${script}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
