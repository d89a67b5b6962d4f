# Model import through Assimp: Model::ImportScene and the kinds' mesh import.
target_sources(scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MeshImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VertexJoin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelImport.cpp)
find_package(assimp REQUIRED)
target_link_libraries(scene PRIVATE assimp::assimp platform_files)
