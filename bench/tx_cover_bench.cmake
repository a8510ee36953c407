# The cover maker: scanning and scoring 32 candidate frames of a 1080p edit.
if(TARGET tx_cover)
  tx_bench(tx_cover_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_cover_bench.cpp DEPS tx_cover Qt6::Gui)
  target_compile_definitions(tx_cover_bench PRIVATE TX_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/bench-media")
endif()
