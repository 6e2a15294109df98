# The in-process replay's processor time per run of a folder of runs (bench/hall_efficiency.sh).
add_executable(replay_runs ${CMAKE_CURRENT_LIST_DIR}/replay_runs.cpp)
vostek_includes(replay_runs)
target_link_libraries(replay_runs PRIVATE vostek_recorded_run vostek_warnings)
