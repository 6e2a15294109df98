# RenderFrame, the presentation hot path: 320x200 through the palette, 640x480, text.
add_executable(render_bench render_bench.cpp)
vostek_includes(render_bench)
target_link_libraries(render_bench PRIVATE vostek_render benchmark::benchmark vostek_warnings)
