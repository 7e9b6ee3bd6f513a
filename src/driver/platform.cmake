# zolvi_platform_desktop: the platform wiring of the desktop program (the
# calls of PlatformSetup.h) over its back ends, an SDL window or a recording
# for the display and SDL's devices for the sound. A build for another
# platform links its own implementation of PlatformSetup.h instead.
if(TARGET zolvi_sound_sdl)
  add_library(zolvi_platform_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/DesktopPlatformSetup.cpp)
  target_link_libraries(zolvi_platform_desktop PUBLIC
    zolvi_display zolvi_display_window zolvi_display_capture zolvi_sound zolvi_sound_sdl)
endif()
