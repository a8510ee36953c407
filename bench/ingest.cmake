tx_bench(tx_ingest_bench ${CMAKE_CURRENT_SOURCE_DIR}/ingest_bench.cpp DEPS tx_media Qt6::Core)
