tx_bench(tx_image_bench ${CMAKE_CURRENT_SOURCE_DIR}/image_render_bench.cpp DEPS tx_platform_image)
