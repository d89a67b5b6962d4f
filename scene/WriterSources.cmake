# Project-file writing, drawn elements, and deleting and recolouring picked elements.
# None of it is in the viewer build.
set(writer_sources
  ${CMAKE_CURRENT_LIST_DIR}/RecordLineWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectRecordWriters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelEditing.cpp)
target_sources(scene PRIVATE ${writer_sources})
set_property(TARGET scene APPEND PROPERTY EDITOR_ONLY_SOURCES ${writer_sources})
target_link_libraries(scene PRIVATE platform_files)
