# The sound's own work, apart from the device's thread around it: filling one
# 512-frame buffer with nothing, one or two effects, or every voice under the
# limiter; and rendering every effect at the start.
#   build/<dir>/bench/sound_bench
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
vostek_includes(sound_bench)
target_link_libraries(sound_bench PRIVATE vostek_sound benchmark::benchmark vostek_warnings)
