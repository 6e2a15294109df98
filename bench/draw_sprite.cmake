# DrawSprite against a plain memcpy of the same bytes: the scenery piece with Copy
# and a walking frame with Xor, from the game data the build makes.
#   build/<dir>/bench/draw_sprite_bench
add_executable(draw_sprite_bench ${CMAKE_CURRENT_LIST_DIR}/draw_sprite_bench.cpp)
vostek_includes(draw_sprite_bench)
target_link_libraries(draw_sprite_bench PRIVATE vostek_platform vostek_game_data_dir benchmark::benchmark vostek_warnings)
