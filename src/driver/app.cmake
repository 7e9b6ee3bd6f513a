# The zolvi program: the main routine over the runtime, the display and the
# sound kit, with the show's scenes or, until they exist, plain stand-ins.
# The stand-ins are always built: the tests run the platform on them without
# a data set. ZOLVI_PLACEHOLDER_SCENES puts them into zolvi itself.
add_library(zolvi_placeholder_show STATIC ${CMAKE_CURRENT_LIST_DIR}/placeholder/PlaceholderShow.cpp)
target_link_libraries(zolvi_placeholder_show PUBLIC zolvi_runtime)

option(ZOLVI_PLACEHOLDER_SCENES "Build zolvi with plain stand-in scenes" OFF)
if(TARGET zolvi_show AND NOT ZOLVI_PLACEHOLDER_SCENES)
  set(ZOLVI_SCENES zolvi_show)
else()
  set(ZOLVI_SCENES zolvi_placeholder_show)
endif()
set(ZOLVI_SCENES ${ZOLVI_SCENES} PARENT_SCOPE)
set(ZOLVI_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Main.cpp PARENT_SCOPE)

if(TARGET zolvi_sound)
  add_executable(zolvi ${CMAKE_CURRENT_LIST_DIR}/Main.cpp)
  target_compile_definitions(zolvi PRIVATE ZOLVI_VERSION="${PROJECT_VERSION}")
  target_link_libraries(zolvi PRIVATE ${ZOLVI_SCENES} zolvi_runtime zolvi_platform_desktop zolvi_exit)
endif()
