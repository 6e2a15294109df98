# A round's identity: the same play in other bytes keeps it, another play does not.
vostek_add_test(play_identity_test ${CMAKE_CURRENT_LIST_DIR}/play_identity_test.cpp
                LIBS vostek_recorded_run)
target_compile_definitions(play_identity_test PRIVATE VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
vostek_use_game_data(play_identity_test)
