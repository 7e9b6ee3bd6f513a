# The zolvi program: the main routine over the runtime, the display and the
# sound kit, with the show's scenes or, until they exist, plain stand-ins.
if(TARGET zolvi_show)
  set(ZOLVI_SCENES zolvi_show)
else()
  add_library(zolvi_placeholder_show STATIC ${CMAKE_CURRENT_LIST_DIR}/placeholder/PlaceholderShow.cpp)
  target_link_libraries(zolvi_placeholder_show PUBLIC zolvi_runtime)
  set(ZOLVI_SCENES zolvi_placeholder_show)
endif()

if(TARGET zolvi_sound)
  add_executable(zolvi ${CMAKE_CURRENT_LIST_DIR}/Main.cpp)
  target_compile_definitions(zolvi PRIVATE ZOLVI_VERSION="${PROJECT_VERSION}")
  target_link_libraries(zolvi PRIVATE ${ZOLVI_SCENES} zolvi_runtime zolvi_display zolvi_sound zolvi_exit)
endif()
