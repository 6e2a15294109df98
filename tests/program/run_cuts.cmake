# A run cut after each round's result and proven as it stands; what a replay
# knows of each round (its bonus, its length, its last frame).
vostek_add_test(run_cuts_test ${CMAKE_CURRENT_LIST_DIR}/run_cuts_test.cpp
                LIBS vostek_recorded_run vostek_scripted_player vostek_host_scripted)
vostek_use_stored_runs(run_cuts_test)
