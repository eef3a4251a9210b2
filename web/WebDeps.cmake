# The libraries the game links, built for WebAssembly by scripts/build-web-deps.sh into
# GAME_WEB_DEPS (static libraries and headers). They stand in for the desktop's pkg-config
# targets under the same names, so the engine and game targets read the same either way.
if(NOT GAME_WEB_DEPS)
  message(FATAL_ERROR "GAME_WEB_DEPS is not set: build the site with scripts/build-web.sh")
endif()
set(_web_lib ${GAME_WEB_DEPS}/lib)
set(_web_inc ${GAME_WEB_DEPS}/include)
foreach(lib SDL2 SDL2_image SDL2_mixer png16 jpeg z jsoncpp pugixml)
  if(NOT EXISTS ${_web_lib}/lib${lib}.a)
    message(FATAL_ERROR "${_web_lib}/lib${lib}.a is missing: run scripts/build-web-deps.sh")
  endif()
endforeach()

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_inc};${_web_inc}/SDL2"
  INTERFACE_LINK_LIBRARIES
    "${_web_lib}/libSDL2_image.a;${_web_lib}/libSDL2_mixer.a;${_web_lib}/libSDL2.a;${_web_lib}/libpng16.a;${_web_lib}/libjpeg.a;${_web_lib}/libz.a")
add_library(PkgConfig::JSONCPP INTERFACE IMPORTED)
set_target_properties(PkgConfig::JSONCPP PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}" INTERFACE_LINK_LIBRARIES "${_web_lib}/libjsoncpp.a")
add_library(PkgConfig::PUGIXML INTERFACE IMPORTED)
set_target_properties(PkgConfig::PUGIXML PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}" INTERFACE_LINK_LIBRARIES "${_web_lib}/libpugixml.a")
# No threads in the page: the texture cache decodes on the main thread instead.
add_library(Threads::Threads INTERFACE IMPORTED)

# C++ exceptions carry the level readers' and the automation interface's error paths.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
