# Project-file writing, drawn elements, and deleting and recolouring picked elements.
target_sources(scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RecordLineWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectRecordWriters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementEditors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelEditing.cpp)
