# The screenshot key's pictures folder, file names and pictures.
vostek_add_test(screenshot_test screenshot_test.cpp LIBS vostek_screenshot PNG::PNG)
