# Auto Reframe's analysis of a 60-second 1080p clip: decoding, subject finding and cut finding.
if(TARGET tx_looks)
  tx_bench(tx_reframe_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_reframe_bench.cpp DEPS tx_looks Qt6::Core)
endif()
