# Stored recordings in tests/replays, replayed by the real binary: each one's
# summary and final screen hash checked against its .txt; damaged, cut, foreign
# and random recordings refused with exit code 2. make_replay makes the runs on
# the scripted backend (tests/replays/make_replays.sh stores them anew).
add_executable(make_replay ${PROJECT_SOURCE_DIR}/tests/replays/make_replay.cpp)
target_link_libraries(make_replay PRIVATE vostek_recorded_run vostek_scripted_player vostek_host_scripted vostek_warnings)
target_include_directories(make_replay PRIVATE ${PROJECT_SOURCE_DIR})

add_test(NAME stored_replays
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/replays/check_replays.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/stored_replays)
set_tests_properties(stored_replays PROPERTIES TIMEOUT 300)

# Stored recordings changed so that the game runs otherwise: refused.
vostek_add_test(replay_test ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp LIBS vostek_recorded_run)
target_compile_definitions(replay_test PRIVATE VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
vostek_use_game_data(replay_test)

# A replay whose frames differ from the recorded run's: the frame named, its pictures written.
vostek_add_test(frame_check_test ${CMAKE_CURRENT_LIST_DIR}/frame_check_test.cpp LIBS vostek_recorded_run)
target_compile_definitions(frame_check_test PRIVATE VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
vostek_use_game_data(frame_check_test)
