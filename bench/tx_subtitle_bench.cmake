tx_bench(tx_subtitle_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_subtitle_bench.cpp DEPS tx_tools_captions Qt6::Core)
