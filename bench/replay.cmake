# A stored three-minute round replayed headless, every frame's hash checked: the
# processor time a hall spends on such a run's game, without its processes.
#   build/<dir>/bench/replay_bench
add_executable(replay_bench ${CMAKE_CURRENT_LIST_DIR}/replay_bench.cpp)
vostek_includes(replay_bench)
target_link_libraries(replay_bench PRIVATE vostek_recorded_run benchmark::benchmark vostek_warnings)
target_compile_definitions(replay_bench PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game"
                                                VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
