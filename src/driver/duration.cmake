# zolvi_duration: lengths of time as the command line gives them.
add_library(zolvi_duration STATIC ${CMAKE_CURRENT_LIST_DIR}/DurationText.cpp)
