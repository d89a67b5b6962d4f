# The effect wrapper: MainEffect, its handles and the three input layouts.
target_sources(scene PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Effects.cpp)
target_link_libraries(scene PUBLIC platform_gpu platform_fx platform_math PRIVATE platform_files)
