vostek_add_test(utf8_test utf8_test.cpp LIBS vostek_utf8)
