# The media bin's open and scroll benchmark needs the interface (TX_BUILD_UI).
if(TARGET tx_ui_browser)
  tx_bench(tx_browser_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_browser_bench.cpp DEPS tx_ui_browser)
endif()
