tx_bench(tx_music_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_music_bench.cpp DEPS tx_browser Qt6::Core)
