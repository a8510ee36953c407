tx_bench(tx_captions_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_captions_bench.cpp DEPS tx_tools_captions Qt6::Core)
