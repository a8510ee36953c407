# The mixer's metering benchmark needs the interface (TX_BUILD_UI).
if(TARGET tx_ui_mixer)
  tx_bench(tx_mixer_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_mixer_bench.cpp DEPS tx_ui_mixer)
endif()
