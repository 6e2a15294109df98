# The data files' readers and sprite drawing, and the game data made by the build.
vostek_add_test(assets_test
  palette_reader_test.cpp
  image_file_test.cpp
  draw_sprite_test.cpp
  LIBS vostek_platform)
