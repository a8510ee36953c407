tx_bench(tx_export_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_export_bench.cpp DEPS tx_render tx_effects Qt6::Gui)
