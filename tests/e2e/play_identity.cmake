# A round's identity: the same play in other bytes keeps it, another play does not.
vostek_add_test(play_identity_test ${CMAKE_CURRENT_LIST_DIR}/play_identity_test.cpp
                LIBS vostek_recorded_run)
vostek_use_stored_runs(play_identity_test)
