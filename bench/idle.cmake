# The SDL backend under a spinning game: CPU time against wall time. Needs a
# display (run it under xvfb-run).
add_executable(idle_bench idle_bench.cpp)
vostek_includes(idle_bench)
target_link_libraries(idle_bench PRIVATE vostek_host_sdl vostek_platform benchmark::benchmark vostek_warnings)
