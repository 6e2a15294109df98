# The real binary under Xvfb with a score file that may not be written: the save
# at the farewell ends with "Path/File access error" and 255, the file unchanged.
# Skipped (77) without the tools, the data, or a way to refuse writing.
vostek_add_window_test(read_only_save read_only_save.sh TIMEOUT 300)
