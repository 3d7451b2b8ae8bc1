# The browser build (Emscripten, WebGL 2). Included by Lamplight.cmake when EMSCRIPTEN is
# set: header-only libraries come from Debian through a private include folder, there is
# no SQLite (saved values live in the browser's storage), and no tests or benchmarks.
set(LAMPLIGHT_TESTS OFF)
set(LAMPLIGHT_BENCH OFF)
set(LAMPLIGHT_FUZZ OFF)

# The toolchain looks only inside its sysroot; nlohmann-json is reached through a link to
# the Debian headers, stb and the font by their Debian paths.
set(LL_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${LL_WEB_INCLUDE})
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "Lamplight web: /usr/include/nlohmann/json.hpp missing (install nlohmann-json3-dev)")
endif()
if(NOT EXISTS ${LL_WEB_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${LL_WEB_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${LL_WEB_INCLUDE})
set(LL_STB_INCLUDE /usr/include/stb CACHE PATH "stb headers")
set(LL_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "The font the renderer draws text with")

# Small and fast: size-optimised, link-time optimised, no debug info, no runtime checks.
set(LL_WEB_OPT -Oz -flto -g0)
# Exceptions are caught (scene and JSON errors are reported, not fatal), as natively, with
# WebAssembly's own exception instructions: catching through JavaScript glue costs tens of
# kilobytes of module and script.
add_compile_options(${LL_WEB_OPT} -fwasm-exceptions -include ${LL_ROOT}/web/compat/Cxx20Compat.h
  -Wno-deprecated-experimental-coroutine)
add_link_options(${LL_WEB_OPT} -fwasm-exceptions -sASSERTIONS=0 -sALLOW_MEMORY_GROWTH=1)

# Levels are packed at build time by a native build of the level tool.
set(LL_LEVEL_PACKER "" CACHE FILEPATH "A native lamplight-levels that packs the level resources")
if(NOT LL_LEVEL_PACKER OR NOT EXISTS ${LL_LEVEL_PACKER})
  message(FATAL_ERROR "Lamplight web: set LL_LEVEL_PACKER to a native lamplight-levels (make web builds one)")
endif()

# The browser program: the game with the WebGL renderer, its resources preloaded into a
# .data file, the page's read-only state hook exported.
function(lamplight_web_program target)
  target_link_libraries(${target} PRIVATE lamplight_gl)
  target_include_directories(${target} PRIVATE ${LL_STB_INCLUDE})
  target_compile_definitions(${target} PRIVATE LAMPLIGHT_WITH_WEB=1)
  add_dependencies(${target} lamplight_gl_resources)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sINITIAL_MEMORY=33554432
    -sMALLOC=emmalloc -sEXPORTED_FUNCTIONS=_main,_lamplight_state,_lamplight_daily_board
    # No runtime features the game does not use: no eval, no setjmp, no GL error tracking,
    # 64-bit integers passed as BigInt instead of split by JavaScript glue.
    -sDYNAMIC_EXECUTION=0 -sSUPPORT_LONGJMP=0 -sGL_TRACK_ERRORS=0 -sGL_POOL_TEMP_BUFFERS=0 -sTEXTDECODER=2
    -sWASM_BIGINT
    "SHELL:--preload-file ${LL_RESOURCES}@/resources")
  # A second size pass run to a fixed point takes a few percent more off the module.
  find_program(LL_WASM_OPT wasm-opt REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${LL_WASM_OPT} -Oz --converge --enable-mutable-globals --enable-sign-ext --enable-bulk-memory
      --enable-exception-handling
      $<TARGET_FILE_DIR:${target}>/${target}.wasm -o $<TARGET_FILE_DIR:${target}>/${target}.wasm VERBATIM)
  # Relink when a packed resource changes, since the .data file is written by the link.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${LL_LEVEL_OUTPUTS} ${LL_SCENE_OUTPUTS} ${LL_FONT_OUTPUT})
endfunction()
