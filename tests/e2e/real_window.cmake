# Whole games in the real binary's window under Xvfb, keys sent with xdotool:
# title, round, a name with ø and a held Space, N, the farewell held until a key;
# then a second game closed right after a name entry. Exit codes, standard output
# and the score file checked. Skipped (77) without Xvfb, xdotool, xset,
# ImageMagick or python3, or without the game data. Screenshots are left in
# real_window/ of this build folder.
vostek_add_window_test(real_window_game real_window.sh TIMEOUT 300
                       ARGS $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game ${CMAKE_CURRENT_BINARY_DIR}/real_window)

# A run recorded in the real window and replayed: same score file, same screen.
vostek_add_window_test(real_window_replay real_window_replay.sh TIMEOUT 600)
