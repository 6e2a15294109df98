# The machine model's tests: random numbers, the clock, the keyboard, the services.
vostek_add_test(machine_test
  ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_clock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  LIBS vostek_platform)
