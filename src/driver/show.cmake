# zolvi_show: the loading phase and the eleven scenes with their sequence
# table. It draws only into memory buffers; the runner presents and paces.
add_library(zolvi_show STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Loading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpeningScenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DissolveScenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollerScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RadialBlurScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RingsScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorphScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowScenes.cpp)
target_link_libraries(zolvi_show PUBLIC
  zolvi_runtime zolvi_base zolvi_archive zolvi_images zolvi_tables zolvi_effects zolvi_render3d)
