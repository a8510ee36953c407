tx_bench(tx_project_scale_bench ${CMAKE_CURRENT_SOURCE_DIR}/project_scale_bench.cpp DEPS tx_render Qt6::Core)
target_compile_definitions(tx_project_scale_bench PRIVATE TX_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/bench-media")
