# Geometry items, geometry objects of the six kinds, their GPU buffers and drawing, and Model.
target_sources(scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChunkPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderStateGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuGeometryObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuGeometryObjectItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImmutableBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuGeometryObjectBuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuTriangles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuSurfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuPoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuDHoles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Model.cpp)
target_link_libraries(scene PUBLIC platform_gpu platform_fx platform_math)
# The editor's own: the element bookkeeping of the items and the editing
# operations' base bodies.
list(APPEND scene_editor_sources
  ${CMAKE_CURRENT_LIST_DIR}/GeometryItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZuGeometryObjectEditing.cpp)
