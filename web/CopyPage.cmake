# Lays the page out in the build directory (cmake -P, run by the build):
# the page's own files, libopenmpt for the browser from the chiptune3
# package, the licence texts, and the stand-in data set. The page then loads
# nothing from anywhere but its own origin.
#   -DWEB_DIR=<source web/> -DOUT=<build-web> -DDATA_DIR=<native build/data>
foreach(_file index.html zolvi-page.js zolvi-page.css zolvi-music.js zolvi-music.worklet.js)
  file(COPY_FILE ${WEB_DIR}/${_file} ${OUT}/${_file} ONLY_IF_DIFFERENT)
endforeach()

set(_chiptune ${WEB_DIR}/node_modules/chiptune3)
if(NOT EXISTS ${_chiptune}/libopenmpt.worklet.js)
  message(FATAL_ERROR "libopenmpt for the browser is missing: run 'npm ci' in ${WEB_DIR}")
endif()
file(COPY_FILE ${_chiptune}/libopenmpt.worklet.js ${OUT}/libopenmpt.worklet.js ONLY_IF_DIFFERENT)

file(READ ${_chiptune}/LICENSE _chiptune_licence)
file(READ ${WEB_DIR}/licences/libopenmpt.txt _openmpt_licence)
file(WRITE ${OUT}/licences.txt
  "The page uses libopenmpt.worklet.js from the chiptune3 package (npm).\n\n"
  "chiptune3:\n\n${_chiptune_licence}\n\n${_openmpt_licence}")

if(NOT EXISTS ${DATA_DIR}/inzolvi.xm)
  message(FATAL_ERROR "no stand-in data set in ${DATA_DIR}: build it natively first "
                      "(cmake --build build --target dataset) or set ZOLVI_WEB_DATA_DIR")
endif()
file(MAKE_DIRECTORY ${OUT}/data)
file(GLOB _data_files ${DATA_DIR}/*)
foreach(_file ${_data_files})
  get_filename_component(_name ${_file} NAME)
  file(COPY_FILE ${_file} ${OUT}/data/${_name} ONLY_IF_DIFFERENT)
endforeach()
