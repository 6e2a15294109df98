# The web build's native half: the glyph converter and the data generator must
# run on the build machine, so the same sources are configured once more with
# the machine's own compiler (tools only: no SDL, tests or benchmarks) in
# native/ of this build folder. Its font tables and data files feed the web
# build; it is rebuilt (quickly, when nothing changed) with every web build.
include(ExternalProject)

set(VOSTEK_NATIVE_DIR "${PROJECT_BINARY_DIR}/native")
set(VOSTEK_NATIVE_FONT_TABLES "${VOSTEK_NATIVE_DIR}/generated/font_tables.cpp")
set(VOSTEK_NATIVE_GAME_DIR "${VOSTEK_NATIVE_DIR}/game")
set(native_outputs "${VOSTEK_NATIVE_FONT_TABLES}")
foreach(name IN LISTS VOSTEK_GAME_FILES)
  list(APPEND native_outputs "${VOSTEK_NATIVE_GAME_DIR}/${name}")
endforeach()

# The emscripten toolchain must not leak into the native configure: only the
# generator and the plain settings go across.
ExternalProject_Add(vostek_native_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${VOSTEK_NATIVE_DIR}"
  CMAKE_ARGS -DVOSTEK_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DVOSTEK_WERROR=${VOSTEK_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${VOSTEK_NATIVE_DIR}" --target vostek_game_data --parallel 4
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${native_outputs}
  USES_TERMINAL_BUILD ON)
