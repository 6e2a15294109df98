# The rules' tables restated in full: the default palette, the code page, the key codes.
vostek_add_test(rules_tables_test ${CMAKE_CURRENT_LIST_DIR}/rules_tables_test.cpp LIBS vostek_platform)
