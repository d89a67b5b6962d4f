# Project-file writing, drawn elements, and deleting and recolouring picked elements.
# All of it is the editor's own.
list(APPEND scene_editor_sources
  ${CMAKE_CURRENT_LIST_DIR}/RecordLineWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectRecordWriters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelEditing.cpp)
target_link_libraries(scene PRIVATE platform_files)
