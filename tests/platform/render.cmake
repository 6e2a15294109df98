# Frame rendering and the PNG writer.
vostek_add_test(render_test render_test.cpp LIBS vostek_png PNG::PNG)
