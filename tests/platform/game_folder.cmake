# The game folder's tests.
vostek_add_test(game_folder_test ${CMAKE_CURRENT_LIST_DIR}/game_folder_test.cpp LIBS vostek_game_folder)
