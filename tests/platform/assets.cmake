# The data files' readers and sprite drawing, and the game data made by the build.
vostek_add_test(assets_test
  ${CMAKE_CURRENT_LIST_DIR}/palette_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_sprite_test.cpp
  LIBS vostek_platform)

if(TARGET vostek_game_data_dir)
  vostek_add_test(game_data_test ${CMAKE_CURRENT_LIST_DIR}/game_data_test.cpp
    LIBS vostek_flow vostek_game_data_dir)
endif()

if(TARGET make_data)
  add_test(NAME make_data_refuses_broken_art
    COMMAND ${CMAKE_COMMAND} -DMAKE_DATA=$<TARGET_FILE:make_data> -DART=${PROJECT_SOURCE_DIR}/tools/make_data/art
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/broken_art -P ${PROJECT_SOURCE_DIR}/tools/make_data/refusal_check.cmake)
endif()
