# The media analyses of the automatic tools: beats of a 4-minute song, scene changes of a 1080p clip.
if(TARGET tx_tools_auto)
  tx_bench(tx_auto_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_auto_bench.cpp DEPS tx_tools_auto Qt6::Core)
  target_include_directories(tx_auto_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
