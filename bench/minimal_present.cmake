# The least an SDL program does to present a picture at a given rate: what the
# game's window is measured against (bench/wake_ups.sh). Needs a display.
add_executable(minimal_present ${CMAKE_CURRENT_LIST_DIR}/minimal_present.cpp)
target_link_libraries(minimal_present PRIVATE SDL2::SDL2 vostek_warnings)
