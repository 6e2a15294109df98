# How a target finds the project's headers: every include is written
# "folder/file.h" from the repository's root, so each target states that root
# with vostek_includes, in the folder that makes it.
#   vostek_includes(target [PUBLIC dir...] [PRIVATE dir...])
# A library passes the root on to what links it (an interface library only
# passes it on); a program or a module keeps it. Further folders a target needs
# (its own headers standing in for a library's, generated sources) come first,
# with the visibility given.
function(vostek_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vostek_includes(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  if(arg_PUBLIC)
    target_include_directories(${target} PUBLIC ${arg_PUBLIC})
  endif()
  if(arg_PRIVATE)
    target_include_directories(${target} PRIVATE ${arg_PRIVATE})
  endif()
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}")
endfunction()
