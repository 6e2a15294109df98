# Test script: the generator must refuse art that breaks the game's rules, with a
# message naming each broken rule, and write nothing.
#   cmake -DMAKE_DATA=... -DART=... -DWORK=... -P refusal_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(COPY "${ART}/" DESTINATION "${WORK}/art")

# The status text as dark as the sky, and a decoration five rows taller than its room.
file(READ "${WORK}/art/round_palette.txt" palette)
string(REPLACE "status_text  63 57 28" "status_text   3  3 12" palette "${palette}")
file(WRITE "${WORK}/art/round_palette.txt" "${palette}")
file(READ "${WORK}/art/lights.txt" lights)
string(REPLACE "sprite lights_plus\n" "sprite lights_plus\nbbbbbbbbbbbbbbbb\nbbbbbbbbbbbbbbbb\nbbbbbbbbbbbbbbbb\nbbbbbbbbbbbbbbbb\nbbbbbbbbbbbbbbbb\n" lights "${lights}")
file(WRITE "${WORK}/art/lights.txt" "${lights}")

execute_process(COMMAND "${MAKE_DATA}" "${WORK}/art" "${WORK}/out" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "make_data accepted broken art")
endif()
foreach(expected IN ITEMS "sprite 4689 lights_plus: 16x16 = 256 pixels, but its index leaves room for 176"
                          "contrast ratio")
  string(FIND "${errors}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "make_data did not report \"${expected}\"; it said:\n${errors}")
  endif()
endforeach()
if(EXISTS "${WORK}/out/VUTS2.PIC")
  message(FATAL_ERROR "make_data wrote files from broken art")
endif()
