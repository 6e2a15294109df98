# The settings file: its place, its round trip, and every bad thing in its place.
vostek_add_test(settings_file_test ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
                LIBS vostek_settings_file vostek_platform)
