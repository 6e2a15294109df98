# The real binary in a virtual X window: window found, screenshots, keys, close,
# exit code. Skipped (77) when xvfb-run, xdotool, ImageMagick, python3 or script
# is missing. Screenshots are left in window_smoke*/ of this build folder.
#
# Under Xvfb OpenGL is drawn by the CPU, so the host picks SDL's software renderer
# and scales on the CPU; the _gl run forces SDL's OpenGL renderer so that the
# texture-scaling path a graphics card takes is shown as well.
vostek_add_window_test(window_smoke window_smoke.sh TIMEOUT 120)
vostek_add_window_test(window_smoke_gl window_smoke.sh TIMEOUT 120 ENVIRONMENT SDL_RENDER_DRIVER=opengl)

# Without a display: one line, exit code 1, within a second.
add_test(NAME no_display
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/no_display.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/no_display)
set_tests_properties(no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# Bad surroundings in a real window: data files that never end or would block,
# no session bus, a render driver that does not exist.
vostek_add_window_test(bad_surroundings bad_surroundings.sh TIMEOUT 180)
