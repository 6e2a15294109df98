# A recording replayed a number of times in one process: the replay's own work,
# timed beside whole processes by bench/load_cost.sh.
add_executable(replay_work ${CMAKE_CURRENT_LIST_DIR}/replay_work.cpp)
vostek_includes(replay_work)
target_link_libraries(replay_work PRIVATE vostek_recorded_run vostek_warnings)
