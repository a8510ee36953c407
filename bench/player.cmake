# The preview benchmark drives the editor's own preview path up to the viewer's surface, whose one
# file it builds in rather than the whole window library.
tx_bench(tx_player_bench ${CMAKE_CURRENT_SOURCE_DIR}/player_bench.cpp
  DEPS tx_platform_media tx_render tx_editor Qt6::Widgets)
target_sources(tx_player_bench PRIVATE ${PROJECT_SOURCE_DIR}/src/ui/window/player_surface.cpp)
target_compile_definitions(tx_player_bench PRIVATE TX_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/bench-media")
