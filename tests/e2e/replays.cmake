# Stored recordings in tests/replays, replayed by the real binary: each one's
# summary and final screen hash checked against its .txt; damaged, cut, foreign
# and random recordings refused with exit code 2. make_replay makes the runs on
# the scripted backend (tests/replays/make_replays.sh stores them anew).
add_executable(make_replay ${PROJECT_SOURCE_DIR}/tests/replays/make_replay.cpp)
vostek_includes(make_replay)
target_link_libraries(make_replay PRIVATE vostek_recorded_run vostek_scripted_player vostek_host_scripted vostek_warnings)

add_test(NAME stored_replays
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/replays/check_replays.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/stored_replays)
set_tests_properties(stored_replays PROPERTIES TIMEOUT 300)

# Stored recordings changed so that the game runs otherwise: refused.
vostek_add_test(replay_test ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp LIBS vostek_recorded_run)
vostek_use_stored_runs(replay_test)

# A replay whose frames differ from the recorded run's: the frame named, its pictures written.
vostek_add_test(frame_check_test ${CMAKE_CURRENT_LIST_DIR}/frame_check_test.cpp LIBS vostek_recorded_run)
vostek_use_stored_runs(frame_check_test)

# Recordings made to hurt (devices, FIFOs, huge or tiny files, logs that unpack
# to far more than they hold), replayed by the real binary: refused with exit code 2.
vostek_add_test(bad_recording_test ${CMAKE_CURRENT_LIST_DIR}/bad_recording_test.cpp LIBS vostek_recorded_run)
target_compile_definitions(bad_recording_test PRIVATE VOSTEK_GAME_BINARY="$<TARGET_FILE:vostek>"
                                                     VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
add_dependencies(bad_recording_test vostek)

# --write-scores killed at every system call of its save: the old table or the new.
add_test(NAME write_scores_kill
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/write_scores_kill.py $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${PROJECT_SOURCE_DIR}/tests/replays/bonus.vrec ${CMAKE_CURRENT_BINARY_DIR}/write_scores_kill)
set_tests_properties(write_scores_kill PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
if(VOSTEK_SANITIZE)
  # The leak checker does not run under ptrace (strace); the unit tests check leaks.
  set_tests_properties(write_scores_kill PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The stored runs' cues against a reading of their kept frames.
vostek_add_test(cue_reading_test ${CMAKE_CURRENT_LIST_DIR}/cue_reading_test.cpp LIBS vostek_recorded_run vostek_round)
vostek_use_stored_runs(cue_reading_test)
