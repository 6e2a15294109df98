# A whole game on the scripted backend: the generated data files, a scripted
# player, two rounds, the results with the bonus and the name entry, N and the
# farewell. Pictures of the screens it passes through are left in game_screens/
# of this build folder.
vostek_add_test(game_test ${CMAKE_CURRENT_LIST_DIR}/game_test.cpp LIBS vostek_flow vostek_scripted_player)
target_compile_definitions(game_test PRIVATE VOSTEK_SCREENS_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_screens")
vostek_use_game_data(game_test)

# A score file that cannot be written: the save at the farewell ends with the report.
vostek_add_test(save_failure_test ${CMAKE_CURRENT_LIST_DIR}/save_failure_test.cpp LIBS vostek_flow)
vostek_use_game_data(save_failure_test)

# The ends of a run: the farewell and a report held until a key, a closed window
# that keeps a new name and leaves an unchanged file alone.
vostek_add_test(run_end_test ${CMAKE_CURRENT_LIST_DIR}/run_end_test.cpp LIBS vostek_flow)
vostek_use_game_data(run_end_test)

# The pause behind whole games: a suspended round loses no time, a recorded run
# with pauses replays exactly, the Enter cue shows only during a wait.
vostek_add_test(pause_test ${CMAKE_CURRENT_LIST_DIR}/pause_test.cpp LIBS vostek_recorded_run vostek_host_overlay)
vostek_use_game_data(pause_test)

# A fatal report's plain words on standard error: the file and the folder.
vostek_add_test(fatal_words_test ${CMAKE_CURRENT_LIST_DIR}/fatal_words_test.cpp LIBS vostek_flow vostek_game_folder)
vostek_use_game_data(fatal_words_test)
