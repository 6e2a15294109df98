# The web build's native half: the glyph converter, the data generator, the
# icon drawer and the help texts' writer must run on the build machine, so the
# same sources are configured once more with the machine's own compiler (tools
# only: no SDL, tests or benchmarks) in native/ of this build folder. Its font
# tables, data files, icons and help texts feed the web build; it is rebuilt
# (quickly, when nothing changed) with every web build.
include(ExternalProject)

set(VOSTEK_NATIVE_DIR "${PROJECT_BINARY_DIR}/native")
set(VOSTEK_NATIVE_FONT_TABLES "${VOSTEK_NATIVE_DIR}/generated/font_tables.cpp")
set(VOSTEK_NATIVE_HELP_TEXTS "${VOSTEK_NATIVE_DIR}/generated/help_texts.js")
set(VOSTEK_NATIVE_GAME_DIR "${VOSTEK_NATIVE_DIR}/game")
set(VOSTEK_NATIVE_ICON_DIR "${VOSTEK_NATIVE_DIR}/icons/hicolor")
set(VOSTEK_NATIVE_ICONS "${VOSTEK_NATIVE_ICON_DIR}/32x32/apps/${VOSTEK_APP_ID}.png"
                        "${VOSTEK_NATIVE_ICON_DIR}/256x256/apps/${VOSTEK_APP_ID}.png"
                        "${VOSTEK_NATIVE_ICON_DIR}/scalable/apps/${VOSTEK_APP_ID}.svg")
set(native_outputs "${VOSTEK_NATIVE_FONT_TABLES}" "${VOSTEK_NATIVE_HELP_TEXTS}" ${VOSTEK_NATIVE_ICONS})
foreach(name IN LISTS VOSTEK_GAME_FILES)
  list(APPEND native_outputs "${VOSTEK_NATIVE_GAME_DIR}/${name}")
endforeach()

# The emscripten toolchain must not leak into the native configure: only the
# generator and the plain settings go across.
ExternalProject_Add(vostek_native_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${VOSTEK_NATIVE_DIR}"
  CMAKE_ARGS -DVOSTEK_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DVOSTEK_WERROR=${VOSTEK_WERROR}
             -DVOSTEK_APP_ID=${VOSTEK_APP_ID}
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${VOSTEK_NATIVE_DIR}" --target vostek_game_data vostek_icons vostek_help_texts_js
                --parallel 4
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${native_outputs}
  USES_TERMINAL_BUILD ON)
