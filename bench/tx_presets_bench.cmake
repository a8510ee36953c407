# The preset library: building the whole catalogue, and applying one preset to a clip.
if(TARGET tx_presets)
  tx_bench(tx_presets_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_presets_bench.cpp DEPS tx_presets tx_editor)
endif()
