# The WebAssembly build: the game as a page (tiletrio.html, the module's loader tiletrio.js, its
# tiletrio.wasm and the packaged assets tiletrio.data, in build/web/site), configured by
# scripts/web.sh with emscripten's CMake wrapper against the libraries that scripts/web_deps.sh
# built from Debian's sources.

# The libraries' own CMake builds export their static targets under the -static names.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

set(TILETRIO_WEB_DIR ${CMAKE_SOURCE_DIR}/web)

# The browser's side of the platform: page events, storage, the JavaScript automation entry.
file(GLOB ENGINE_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/engine/web/*.cpp)
target_sources(tiletrio_engine PRIVATE ${ENGINE_WEB_SOURCES})
# <coroutine> over emscripten's <experimental/coroutine>; exceptions stay on as on the desktop
# (the loaders keep a last line of defence around untrusted files).
target_include_directories(tiletrio_engine SYSTEM PUBLIC ${TILETRIO_WEB_DIR}/compat)
target_compile_options(tiletrio_engine PUBLIC -fexceptions -Wno-deprecated-experimental-coroutine)

# SDL's audio back end calls these page functions, which emscripten's own SDL port would add.
# They go through a response file: a '$' does not survive the makefile's quoting.
file(WRITE ${CMAKE_BINARY_DIR}/web_link.rsp "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")

set_target_properties(tiletrio PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
# The page is ours as it stands (emcc's own html step is not used).
configure_file(${TILETRIO_WEB_DIR}/tiletrio.html ${CMAKE_BINARY_DIR}/site/tiletrio.html COPYONLY)
target_link_options(tiletrio PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -lidbfs.js
  -sFETCH=1
  @${CMAKE_BINARY_DIR}/web_link.rsp
  "-sEXPORTED_FUNCTIONS=['_main','_tiletrio_command','_tiletrio_reference_to_page']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','IDBFS','addRunDependency','removeRunDependency']"
  --pre-js ${TILETRIO_WEB_DIR}/pre.js
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets")
# The module is linked anew when its start-up script or an asset changes.
file(GLOB_RECURSE TILETRIO_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET tiletrio APPEND PROPERTY LINK_DEPENDS
  ${TILETRIO_WEB_DIR}/pre.js ${TILETRIO_ASSET_FILES})
