# Whole games in the real binary's window under Xvfb, keys sent with xdotool:
# title, round, a name with ø and a held Space, N, the farewell held until a key;
# then a second game closed right after a name entry. Exit codes, standard output
# and the score file checked. Skipped (77) without xvfb-run, xdotool, xset,
# ImageMagick or python3, or without the game data. Screenshots are left in
# real_window/ of this build folder.
add_test(NAME real_window_game
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/real_window)
set(real_window_env "")
if(VOSTEK_SANITIZE)
  # D-Bus and Mesa, loaded by SDL, keep memory until the end; not our leaks.
  list(APPEND real_window_env "ASAN_OPTIONS=detect_leaks=0")
endif()
set_tests_properties(real_window_game PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE
                     ENVIRONMENT "${real_window_env}")

# A run recorded in the real window and replayed: same score file, same screen.
add_test(NAME real_window_replay
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window_replay.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/real_window_replay)
set_tests_properties(real_window_replay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE
                     ENVIRONMENT "${real_window_env}")
