tx_bench(tx_session_autosave_bench ${CMAKE_CURRENT_SOURCE_DIR}/session_autosave_bench.cpp DEPS tx_tools_captions Qt6::Core)
