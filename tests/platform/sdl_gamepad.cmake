# Gamepads as keys, with SDL's virtual joystick as the pad.
vostek_add_test(sdl_gamepad_test sdl_gamepad_test.cpp LIBS vostek_host_sdl SDL2::SDL2)

# The pad and Print Screen through a real SdlHost on the dummy video driver.
vostek_add_test(sdl_host_pad_test sdl_host_pad_test.cpp LIBS vostek_host_sdl SDL2::SDL2)
