# The SDL backend: key translation, UTF-8, and the event path on the dummy video driver.
vostek_add_test(sdl_host_test sdl_host_test.cpp LIBS vostek_host_sdl SDL2::SDL2)
