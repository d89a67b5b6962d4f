# Normal smoothing: the normal backup of ZuTriangles, the key sort and the two walks.
target_sources(scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KeySort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Smoothing.cpp)
