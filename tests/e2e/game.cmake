# A whole game on the scripted backend: the generated data files, a scripted
# player, two rounds, the results with the bonus and the name entry, N and the
# farewell. Pictures of the screens it passes through are left in game_screens/
# of this build folder.
vostek_add_test(game_test ${CMAKE_CURRENT_LIST_DIR}/game_test.cpp LIBS vostek_flow vostek_scripted_player)
target_compile_definitions(game_test PRIVATE VOSTEK_SCREENS_DIR="${CMAKE_CURRENT_BINARY_DIR}/game_screens")
if(TARGET vostek_game_data_dir)
  target_link_libraries(game_test PRIVATE vostek_game_data_dir)
else()
  target_compile_definitions(game_test PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game")
endif()

# A score file that cannot be written: the save at the farewell ends with the report.
vostek_add_test(save_failure_test ${CMAKE_CURRENT_LIST_DIR}/save_failure_test.cpp LIBS vostek_flow)
if(TARGET vostek_game_data_dir)
  target_link_libraries(save_failure_test PRIVATE vostek_game_data_dir)
else()
  target_compile_definitions(save_failure_test PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game")
endif()

# The ends of a run: the farewell and a report held until a key, a closed window
# that keeps a new name and leaves an unchanged file alone.
vostek_add_test(run_end_test ${CMAKE_CURRENT_LIST_DIR}/run_end_test.cpp LIBS vostek_flow)
if(TARGET vostek_game_data_dir)
  target_link_libraries(run_end_test PRIVATE vostek_game_data_dir)
else()
  target_compile_definitions(run_end_test PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game")
endif()
