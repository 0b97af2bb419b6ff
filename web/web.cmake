# The WebAssembly build: the game as a page (tiletrio.html, the module's loader tiletrio.js, its
# tiletrio.wasm and the packaged assets tiletrio.data, linked into build/web/out and then put in
# build/web/site under names that carry their digest), configured by
# scripts/web.sh with emscripten's CMake wrapper against the libraries that scripts/web_deps.sh
# built from Debian's sources.

# The libraries' own CMake builds export their static targets under the -static names.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

set(TILETRIO_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
# The page's code is compiled for size: -Oz took the module from 974 to 905 KB with brotli, and
# its frame time did not measurably change (docs/web.md, "A lighter first visit").
foreach(lang C CXX)
  string(REPLACE "-O3" "-Oz" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()
# The page's build steps read pictures with Debian's python3-pil and python3-numpy: Debian's own
# Python, where a Python from elsewhere comes first on the path.
if(EXISTS /usr/bin/python3)
  set(TILETRIO_WEB_PYTHON /usr/bin/python3)
else()
  set(TILETRIO_WEB_PYTHON python3)
endif()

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

set_target_properties(tiletrio PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/out)
# The page is ours as it stands (emcc's own html step is not used): web/finish_site.py copies it.
target_link_options(tiletrio PRIVATE
  -fexceptions
  -Oz
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -lidbfs.js
  -sFETCH=1
  @${CMAKE_BINARY_DIR}/web_link.rsp
  "-sEXPORTED_FUNCTIONS=['_main','_tiletrio_command','_tiletrio_reference_to_page','_tiletrio_hand_over','_tiletrio_text_field','_tiletrio_assets_arrived']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','IDBFS','addRunDependency','removeRunDependency']"
  # The address's flags, the cloud's address and the automation entry; the one tab that plays;
  # the saves' storage; the text box a phone's keyboard types into.
  "SHELL:--pre-js ${TILETRIO_WEB_DIR}/pre.js"
  "SHELL:--pre-js ${TILETRIO_WEB_DIR}/tab.js"
  "SHELL:--pre-js ${TILETRIO_WEB_DIR}/storage.js"
  "SHELL:--pre-js ${TILETRIO_WEB_DIR}/text_field.js"
  "--preload-file=${CMAKE_BINARY_DIR}/assets@/assets")
# The packaged assets are a staged copy (web/stage_assets.py: the music encoded smaller), in
# three parts: what the first frame reads (emscripten's package), and the rest of the game's
# assets and the music in the page's late packages (out/tiletrio.assets, out/tiletrio.music),
# which the page fetches while the game starts.
file(GLOB_RECURSE TILETRIO_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets.stamp
  COMMAND ${TILETRIO_WEB_PYTHON} ${TILETRIO_WEB_DIR}/stage_assets.py ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets
    ${CMAKE_BINARY_DIR}/out
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets.stamp
  DEPENDS ${TILETRIO_ASSET_FILES} ${TILETRIO_WEB_DIR}/stage_assets.py ${TILETRIO_WEB_DIR}/pictures.py
    ${TILETRIO_WEB_DIR}/late_package.py
  COMMENT "Staging the page's assets"
  VERBATIM)
add_custom_target(tiletrio_assets DEPENDS ${CMAKE_BINARY_DIR}/assets.stamp)
add_dependencies(tiletrio tiletrio_assets)
# The module is linked anew when its start-up script or an asset changes.
set_property(TARGET tiletrio APPEND PROPERTY LINK_DEPENDS
  ${TILETRIO_WEB_DIR}/pre.js ${TILETRIO_WEB_DIR}/tab.js ${TILETRIO_WEB_DIR}/storage.js ${TILETRIO_WEB_DIR}/text_field.js
  ${CMAKE_BINARY_DIR}/assets.stamp)
# Then the page is finished: icons, manifest, the offline copy's worker with this build's version,
# and the compressed copies beside the large files.
# Run on every build (cheap when nothing changed: only changed files are written anew).
add_custom_target(tiletrio_site ALL
  COMMAND ${TILETRIO_WEB_PYTHON} ${TILETRIO_WEB_DIR}/finish_site.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/site
    --game ${CMAKE_BINARY_DIR}/out
  COMMENT "Finishing the page (icons, manifest, offline worker, compressed copies)"
  VERBATIM)
add_dependencies(tiletrio_site tiletrio)
