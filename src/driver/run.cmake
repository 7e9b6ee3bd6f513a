# zolvi_runtime: the working buffers, the cue flags and their callback, the
# scene sequence runner and the command line.
add_library(zolvi_runtime STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CueFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneSequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneStartPositions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsoleKey.cpp)
# The sound kit is linked by the program (and faked by the tests).
target_link_libraries(zolvi_runtime PUBLIC zolvi_display zolvi_exit)
