tx_bench(tx_media_bench ${CMAKE_CURRENT_SOURCE_DIR}/media_bench.cpp DEPS tx_platform_media Qt6::Core)
