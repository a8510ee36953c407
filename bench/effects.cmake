tx_bench(tx_effects_bench ${CMAKE_CURRENT_SOURCE_DIR}/effects_bench.cpp DEPS tx_effects)
