tx_bench(tx_export_memory_bench ${CMAKE_CURRENT_SOURCE_DIR}/export_memory_bench.cpp DEPS tx_render Qt6::Gui)
