# Export of 500 clips of 0.2 s taken in turn from four files, beside the same cuts from one file.
tx_bench(tx_cut_bench ${CMAKE_CURRENT_SOURCE_DIR}/cut_bench.cpp DEPS tx_render Qt6::Gui)
