# One frame of the dressed edit's clips as an export draws it, per kind of source, into BGRA and
# converted for the encoder as before, or drawn straight into the encoder's planes.
if(TARGET tx_render AND TARGET tx_effects)
  tx_bench(tx_look_pass_bench ${CMAKE_CURRENT_SOURCE_DIR}/look_pass_bench.cpp DEPS tx_render tx_effects Qt6::Gui)
endif()
