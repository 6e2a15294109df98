# The round's tests, and the scripted player that tests and benchmarks of other
# folders use too (tests/support).
add_library(vostek_scripted_player STATIC ${PROJECT_SOURCE_DIR}/tests/support/scripted_player.cpp)
target_include_directories(vostek_scripted_player PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vostek_scripted_player PUBLIC vostek_round vostek_host_scripted PRIVATE vostek_warnings)

vostek_add_test(round_state_test ${CMAKE_CURRENT_LIST_DIR}/round_state_test.cpp LIBS vostek_round)
vostek_add_test(round_targets_test ${CMAKE_CURRENT_LIST_DIR}/targets_test.cpp LIBS vostek_round)
vostek_add_test(round_gun_test ${CMAKE_CURRENT_LIST_DIR}/gun_test.cpp LIBS vostek_round)
vostek_add_test(round_clock_test ${CMAKE_CURRENT_LIST_DIR}/round_clock_test.cpp LIBS vostek_round)
vostek_add_test(round_frame_test ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp LIBS vostek_round)
vostek_add_test(round_play_test ${CMAKE_CURRENT_LIST_DIR}/whole_round_test.cpp LIBS vostek_scripted_player)
