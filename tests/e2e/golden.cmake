# Whole screens of scripted games compared with the golden pictures in
# tests/golden/; a failure leaves the actual picture and a difference image in
# golden_screens/ of this build folder. VOSTEK_WRITE_GOLDEN=1 writes them anew.
add_library(vostek_golden STATIC ${PROJECT_SOURCE_DIR}/tests/support/golden.cpp)
vostek_includes(vostek_golden)
target_link_libraries(vostek_golden PUBLIC vostek_png PRIVATE PNG::PNG vostek_warnings)

vostek_add_test(golden_screens_test ${CMAKE_CURRENT_LIST_DIR}/golden_screens_test.cpp LIBS vostek_flow
                vostek_scripted_player vostek_golden vostek_screen_copy)
target_compile_definitions(golden_screens_test PRIVATE VOSTEK_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden"
                           VOSTEK_GOLDEN_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/golden_screens")
vostek_use_game_data(golden_screens_test)

vostek_add_test(golden_check_test ${CMAKE_CURRENT_LIST_DIR}/golden_check_test.cpp LIBS vostek_golden)
