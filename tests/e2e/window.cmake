# The real binary in a virtual X window: window found, screenshots, keys, close,
# exit code. Skipped (77) when Xvfb, xdotool, ImageMagick, python3 or script
# is missing. Screenshots are left in window_smoke*/ of this build folder.
#
# Under Xvfb OpenGL is drawn by the CPU, so the host draws on the window surface
# and scales on the CPU; the _gl run forces SDL's OpenGL renderer so that the
# texture-scaling path a graphics card takes is shown as well, the _gles run its
# OpenGL ES renderer (for which SDL makes the window again), and the _gl_cpu run
# an OpenGL renderer without target textures, where the CPU scales the picture
# into a texture (SDL leaves out an extension whose variable is 0).
vostek_add_window_test(window_smoke window_smoke.sh TIMEOUT 120)
vostek_add_window_test(window_smoke_gl window_smoke.sh TIMEOUT 120 ENVIRONMENT SDL_RENDER_DRIVER=opengl)
vostek_add_window_test(window_smoke_gles window_smoke.sh TIMEOUT 120 ENVIRONMENT SDL_RENDER_DRIVER=opengles2)
vostek_add_window_test(window_smoke_gl_cpu window_smoke.sh TIMEOUT 120
                       ENVIRONMENT SDL_RENDER_DRIVER=opengl GL_EXT_framebuffer_object=0)

# Without a display: one line, exit code 1, within a second.
add_test(NAME no_display
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/no_display.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/no_display)
set_tests_properties(no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# Bad surroundings in a real window: data files that never end or would block,
# no session bus, a render driver that does not exist.
vostek_add_window_test(bad_surroundings bad_surroundings.sh TIMEOUT 180)

# What the host adds: the help card on the first start (English and Danish), over
# the dimmed title on F1, the paused mark, the Enter cue of a caught round, the
# window in the work area of a 1366x768 screen with a panel, its icon and class.
vostek_add_window_test(window_help window_help.sh TIMEOUT 180)
