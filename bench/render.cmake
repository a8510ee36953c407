tx_bench(tx_render_bench ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp DEPS tx_render Qt6::Core)
target_compile_definitions(tx_render_bench PRIVATE TX_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/bench-media")
tx_bench(tx_render_layers_bench ${CMAKE_CURRENT_SOURCE_DIR}/render_layers_bench.cpp DEPS tx_render Qt6::Gui)
