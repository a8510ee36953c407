tx_bench(tx_audio_bench ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp DEPS tx_audio)
