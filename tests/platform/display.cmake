# The display model's tests: modes, text, numbers and the fatal report.
vostek_add_test(display_test
  ${CMAKE_CURRENT_LIST_DIR}/display_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fatal_error_test.cpp
  LIBS vostek_platform)
