tx_bench(tx_tap_mix_bench ${CMAKE_CURRENT_SOURCE_DIR}/tap_mix_bench.cpp DEPS tx_audio)
