tx_bench(tx_captions_bench ${CMAKE_CURRENT_SOURCE_DIR}/tx_captions_bench.cpp DEPS tx_tools_captions Qt6::Core)
# Recognition runs in the build's speech program.
add_dependencies(tx_captions_bench tavrix-speech)
target_compile_definitions(tx_captions_bench PRIVATE TX_SPEECH_PROGRAM="$<TARGET_FILE:tavrix-speech>")
# The word error count the speech tests use.
target_include_directories(tx_captions_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
