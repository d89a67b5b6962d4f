# Project-file reading: tokens, fields, numbers, the record readers of the geometry objects and Model::LoadProjectFile.
target_sources(scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FieldSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectNumbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTokenSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectRecordReading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectRecordReaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileReader.cpp)
target_link_libraries(scene PUBLIC platform_util PRIVATE platform_files)
# The editor's own SONNAMES rule (the viewer's is in viewer_only/).
list(APPEND scene_editor_sources ${CMAKE_CURRENT_LIST_DIR}/DHoleNamesReaderEditor.cpp)
