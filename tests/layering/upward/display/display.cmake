add_library(fixture_display STATIC Display.cpp)
