# The timeline's paint benchmark needs the interface (TX_BUILD_UI).
if(TARGET tx_ui_timeline)
  tx_bench(tx_timeline_bench ${CMAKE_CURRENT_SOURCE_DIR}/timeline_paint_bench.cpp DEPS tx_ui_timeline)
endif()
