tx_bench(tx_dressed_edit_bench ${CMAKE_CURRENT_SOURCE_DIR}/dressed_edit_bench.cpp DEPS tx_render tx_effects Qt6::Gui)
