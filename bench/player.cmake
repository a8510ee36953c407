tx_bench(tx_player_bench ${CMAKE_CURRENT_SOURCE_DIR}/player_bench.cpp DEPS tx_platform_media Qt6::Core)
target_compile_definitions(tx_player_bench PRIVATE TX_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/bench-media")
