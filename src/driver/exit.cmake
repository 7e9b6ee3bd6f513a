add_library(zolvi_exit STATIC ${CMAKE_CURRENT_LIST_DIR}/ProcessExit.cpp)
