# A run cut after each round's result and proven as it stands; what a replay
# knows of each round (its bonus, its length, its last frame).
vostek_add_test(run_cuts_test ${CMAKE_CURRENT_LIST_DIR}/run_cuts_test.cpp
                LIBS vostek_recorded_run vostek_scripted_player vostek_host_scripted)
target_compile_definitions(run_cuts_test PRIVATE VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
vostek_use_game_data(run_cuts_test)
