# zolvi_song: what the driver can tell about a music module before and while
# it plays: its kind, its song layout, and whether the song reaches the cues
# the scenes wait for. Plain code over bytes and numbers, no platform.
add_library(zolvi_song STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ModuleKind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongReach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmSongLayout.cpp)
