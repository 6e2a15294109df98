# A whole three-minute round with the scripted player: CPU per round.
#   build/<dir>/bench/round_bench
add_executable(round_bench ${CMAKE_CURRENT_LIST_DIR}/round_bench.cpp)
vostek_includes(round_bench)
target_link_libraries(round_bench PRIVATE vostek_scripted_player benchmark::benchmark vostek_warnings)
target_compile_definitions(round_bench PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game")
