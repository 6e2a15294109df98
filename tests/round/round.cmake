# The round's tests.

vostek_add_test(round_state_test ${CMAKE_CURRENT_LIST_DIR}/round_state_test.cpp LIBS vostek_round)
vostek_add_test(round_targets_test ${CMAKE_CURRENT_LIST_DIR}/targets_test.cpp LIBS vostek_round)
vostek_add_test(round_gun_test ${CMAKE_CURRENT_LIST_DIR}/gun_test.cpp LIBS vostek_round)
vostek_add_test(round_clock_test ${CMAKE_CURRENT_LIST_DIR}/round_clock_test.cpp LIBS vostek_round)
vostek_add_test(round_frame_test ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp LIBS vostek_round)
vostek_add_test(round_play_test ${CMAKE_CURRENT_LIST_DIR}/whole_round_test.cpp LIBS vostek_scripted_player)
