# The look tools' engines on 1080p frames: the blur fill and skin smoothing with a cached face.
if(TARGET tx_effects)
  tx_bench(tx_looks_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_looks_bench.cpp DEPS tx_effects tx_platform_vision)
endif()
