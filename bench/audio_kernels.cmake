tx_bench(tx_audio_kernels_bench ${CMAKE_CURRENT_SOURCE_DIR}/audio_kernels_bench.cpp DEPS tx_audio_kernels)
