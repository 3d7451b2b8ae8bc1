# Targets of the project. Sources are picked up per folder, so adding a file to a
# subsystem folder needs no edit here.
set(LL_ROOT ${CMAKE_SOURCE_DIR})
if(EMSCRIPTEN)
  include(${LL_ROOT}/cmake/LamplightWeb.cmake)
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(Threads REQUIRED)
endif()

# --- engine: our platform layer. Never includes game code.
file(GLOB_RECURSE LL_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${LL_ROOT}/engine/core/*.cpp ${LL_ROOT}/engine/platform/*.cpp ${LL_ROOT}/engine/render/*.cpp
  ${LL_ROOT}/engine/ui/*.cpp ${LL_ROOT}/engine/audio/*.cpp)
# The OpenAL sound device is built into the program only (tests and headless runs play
# through the silent device).
list(REMOVE_ITEM LL_ENGINE_SOURCES ${LL_ROOT}/engine/audio/AudioOpenAL.cpp)
# Storage backends are chosen by file: SQLite natively, the page's localStorage in the
# browser. Each backend's folder (sqlite/, web/) goes on the include path for the
# StorageBackend type the stores hold.
set(LL_STORAGE ${LL_ROOT}/engine/storage)
set(LL_STORAGE_SHARED ${LL_STORAGE}/SaveBlob.cpp ${LL_STORAGE}/SaveStoreCommon.cpp ${LL_STORAGE}/PreferencesCommon.cpp)
set(LL_STORAGE_SQLITE ${LL_STORAGE}/Database.cpp ${LL_STORAGE}/SaveStore.cpp ${LL_STORAGE}/Preferences.cpp)
set(LL_STORAGE_WEB ${LL_STORAGE}/WebStorage.cpp ${LL_STORAGE}/web/SaveStoreWeb.cpp ${LL_STORAGE}/web/PreferencesWeb.cpp)
if(EMSCRIPTEN)
  add_library(lamplight_engine STATIC ${LL_ENGINE_SOURCES} ${LL_STORAGE_SHARED} ${LL_STORAGE_WEB}
    ${LL_STORAGE}/web/WebStorageBrowser.cpp)
  target_include_directories(lamplight_engine PUBLIC ${LL_ROOT} ${LL_STORAGE}/web)
  target_link_libraries(lamplight_engine PUBLIC nlohmann_json::nlohmann_json)
else()
  add_library(lamplight_engine STATIC ${LL_ENGINE_SOURCES} ${LL_STORAGE_SHARED} ${LL_STORAGE_SQLITE})
  target_include_directories(lamplight_engine PUBLIC ${LL_ROOT} ${LL_STORAGE}/sqlite)
  target_link_libraries(lamplight_engine PUBLIC nlohmann_json::nlohmann_json SQLite::SQLite3 Threads::Threads)
endif()

# --- the rules: the level record, its file and text forms, the board rules, the solver and
# the generator. Plain C++ on the standard library and JSON; never the engine.
file(GLOB LL_RULES_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/src/rules/*.cpp)
add_library(lamplight_rules STATIC ${LL_RULES_SOURCES})
target_include_directories(lamplight_rules PUBLIC ${LL_ROOT}/src)
target_link_libraries(lamplight_rules PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(lamplight_rules PUBLIC LAMPLIGHT_LIBRARY_NAME="${LAMPLIGHT_LIBRARY_NAME}")

# --- the game: one library, a folder per subsystem.
file(GLOB_RECURSE LL_GAME_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/src/*.cpp)
list(FILTER LL_GAME_SOURCES EXCLUDE REGEX "^${LL_ROOT}/src/rules/")
add_library(lamplight_game STATIC ${LL_GAME_SOURCES})
target_include_directories(lamplight_game PUBLIC ${LL_ROOT}/src)
target_link_libraries(lamplight_game PUBLIC lamplight_rules lamplight_engine)
target_compile_definitions(lamplight_game PUBLIC
  LAMPLIGHT_APP_ID="${LAMPLIGHT_APP_ID}"
  LAMPLIGHT_AD_APP_KEY="${LAMPLIGHT_AD_APP_KEY}"
  LAMPLIGHT_ATTRIBUTION_DEV_KEY="${LAMPLIGHT_ATTRIBUTION_DEV_KEY}"
  LAMPLIGHT_ATTRIBUTION_CALLBACK_OBJECT="${LAMPLIGHT_ATTRIBUTION_CALLBACK_OBJECT}"
  LAMPLIGHT_STORE_URL="${LAMPLIGHT_STORE_URL}"
  LAMPLIGHT_PRIVACY_URL="${LAMPLIGHT_PRIVACY_URL}"
  LAMPLIGHT_TERMS_URL="${LAMPLIGHT_TERMS_URL}")

# --- level tool
file(GLOB LL_TOOL_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/tools/*.cpp)
# The browser build packs its levels with a native build of the tool (LL_LEVEL_PACKER).
if(LL_TOOL_SOURCES AND NOT EMSCRIPTEN)
  add_executable(lamplight-levels ${LL_TOOL_SOURCES})
  target_link_libraries(lamplight-levels PRIVATE lamplight_rules)
endif()

# --- shipped resources: level sources compiled to .bytes, scenes copied. A source with
# transformer, walker, patrol or passenger lines also gets its companion LevelN-extras.json
# beside the .bytes (pack writes it, and removes a stale one when the lines go); every
# source with a "moves" line gets LevelN-par.txt, the par the game shows.
set(LL_RESOURCES ${CMAKE_BINARY_DIR}/resources)
if(NOT EMSCRIPTEN)
  set(LL_LEVEL_PACKER lamplight-levels)
endif()
file(GLOB LL_LEVEL_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/assets/levels/*.txt)
set(LL_LEVEL_OUTPUTS)
foreach(src ${LL_LEVEL_SOURCES})
  get_filename_component(stem ${src} NAME_WE)
  if(EMSCRIPTEN)
    # The page ships the texts, a sixth of the packed files gzipped; the game packs each
    # level into the same bytes when it reads it (level/LevelTextProvider).
    set(out ${LL_RESOURCES}/Levels/${stem}.txt)
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out} DEPENDS ${src} VERBATIM)
  else()
    set(out ${LL_RESOURCES}/Levels/${stem}.bytes)
    add_custom_command(OUTPUT ${out}
      COMMAND ${LL_LEVEL_PACKER} pack ${src} -o ${out}
      DEPENDS ${src} ${LL_LEVEL_PACKER}
      COMMENT "" VERBATIM)
  endif()
  list(APPEND LL_LEVEL_OUTPUTS ${out})
endforeach()
file(GLOB LL_SCENE_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/assets/scenes/*.json)
set(LL_SCENE_OUTPUTS)
foreach(src ${LL_SCENE_SOURCES})
  get_filename_component(name ${src} NAME)
  set(out ${LL_RESOURCES}/Scenes/${name})
  if(EMSCRIPTEN)
    # The page ships its scenes without the whitespace between tokens: a third the size.
    add_custom_command(OUTPUT ${out}
      COMMAND /usr/bin/python3 ${LL_ROOT}/web/minify_json.py ${src} ${out}
      DEPENDS ${src} ${LL_ROOT}/web/minify_json.py VERBATIM)
  else()
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out} DEPENDS ${src} VERBATIM)
  endif()
  list(APPEND LL_SCENE_OUTPUTS ${out})
endforeach()
add_custom_target(lamplight_resources ALL DEPENDS ${LL_LEVEL_OUTPUTS} ${LL_SCENE_OUTPUTS})

# --- renderer on OpenGL ES 3 / WebGL 2 (always under Emscripten; natively when GLFW and
# GLES are installed), with the font it draws text with copied into the resources.
set(LL_HAVE_GL OFF)
if(EMSCRIPTEN)
  set(LL_HAVE_GL ON)
else()
  find_package(glfw3 QUIET)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LL_GLES QUIET IMPORTED_TARGET glesv2 egl)
  endif()
  if(glfw3_FOUND AND LL_GLES_FOUND)
    set(LL_HAVE_GL ON)
  endif()
endif()
find_path(LL_STB_INCLUDE stb_truetype.h PATH_SUFFIXES stb)
find_file(LL_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(LL_HAVE_GL AND LL_STB_INCLUDE AND LL_FONT_FILE)
  file(GLOB LL_GL_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/engine/gl/*.cpp)
  add_library(lamplight_gl STATIC ${LL_GL_SOURCES})
  target_link_libraries(lamplight_gl PUBLIC lamplight_engine)
  target_include_directories(lamplight_gl PRIVATE ${LL_STB_INCLUDE})
  if(NOT EMSCRIPTEN)
    target_link_libraries(lamplight_gl PUBLIC PkgConfig::LL_GLES)
  endif()
  set(LL_FONT_OUTPUT ${CMAKE_BINARY_DIR}/resources/Fonts/DejaVuSans-Bold.ttf)
  if(EMSCRIPTEN)
    # The page ships only the glyphs the game draws; a character the font lacks fails here.
    file(GLOB_RECURSE LL_TEXT_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/src/*.cpp ${LL_ROOT}/src/*.h ${LL_ROOT}/app/*.cpp)
    add_custom_command(OUTPUT ${LL_FONT_OUTPUT}
      COMMAND /usr/bin/python3 ${LL_ROOT}/web/subset_font.py ${LL_FONT_FILE} -o ${LL_FONT_OUTPUT}
        --scenes ${LL_SCENE_SOURCES} --sources ${LL_TEXT_SOURCES}
      DEPENDS ${LL_FONT_FILE} ${LL_ROOT}/web/subset_font.py ${LL_SCENE_SOURCES} ${LL_TEXT_SOURCES} VERBATIM)
  else()
    add_custom_command(OUTPUT ${LL_FONT_OUTPUT}
      COMMAND ${CMAKE_COMMAND} -E copy ${LL_FONT_FILE} ${LL_FONT_OUTPUT} DEPENDS ${LL_FONT_FILE} VERBATIM)
  endif()
  add_custom_target(lamplight_gl_resources ALL DEPENDS ${LL_FONT_OUTPUT})
else()
  set(LL_HAVE_GL OFF)
  message(STATUS "Lamplight: no GLFW / OpenGL ES (or stb, fonts-dejavu-core): building without the window front end")
endif()

# --- sound through OpenAL: Emscripten's built-in one in the browser, OpenAL Soft natively.
set(LL_HAVE_OPENAL OFF)
if(EMSCRIPTEN)
  add_library(lamplight_audio STATIC ${LL_ROOT}/engine/audio/AudioOpenAL.cpp)
  target_link_libraries(lamplight_audio PUBLIC lamplight_engine)
  target_link_options(lamplight_audio INTERFACE -lopenal)
  set(LL_HAVE_OPENAL ON)
else()
  find_package(OpenAL QUIET)
  if(OpenAL_FOUND OR OPENAL_FOUND)
    add_library(lamplight_audio STATIC ${LL_ROOT}/engine/audio/AudioOpenAL.cpp)
    target_include_directories(lamplight_audio PRIVATE ${OPENAL_INCLUDE_DIR}/..)
    target_link_libraries(lamplight_audio PUBLIC lamplight_engine ${OPENAL_LIBRARY})
    set(LL_HAVE_OPENAL ON)
  else()
    message(STATUS "Lamplight: no OpenAL (libopenal-dev): the program plays silently")
  endif()
endif()

# --- the game program: the session, runner and script (a library the tests share) plus
# the front ends (headless always; the window front end when GL is available).
add_library(lamplight_app STATIC ${LL_ROOT}/app/AppSetup.cpp ${LL_ROOT}/app/Headless.cpp)
target_link_libraries(lamplight_app PUBLIC lamplight_game)
target_include_directories(lamplight_app PUBLIC ${LL_ROOT}/app)
target_compile_definitions(lamplight_app PRIVATE LAMPLIGHT_RESOURCE_DIR="${LL_RESOURCES}")
file(GLOB LL_APP_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/app/*.cpp)
list(REMOVE_ITEM LL_APP_SOURCES ${LL_ROOT}/app/AppSetup.cpp ${LL_ROOT}/app/Headless.cpp)
add_executable(lamplight ${LL_APP_SOURCES})
target_link_libraries(lamplight PRIVATE lamplight_app)
add_dependencies(lamplight lamplight_resources)
if(LL_HAVE_OPENAL)
  target_link_libraries(lamplight PRIVATE lamplight_audio)
  target_compile_definitions(lamplight PRIVATE LAMPLIGHT_WITH_OPENAL=1)
endif()
if(EMSCRIPTEN)
  lamplight_web_program(lamplight)
elseif(LL_HAVE_GL)
  target_link_libraries(lamplight PRIVATE lamplight_gl glfw)
  target_include_directories(lamplight PRIVATE ${LL_STB_INCLUDE})
  target_compile_definitions(lamplight PRIVATE LAMPLIGHT_WITH_WINDOW=1)
  add_dependencies(lamplight lamplight_gl_resources)
endif()

# --- tests: one executable per folder under tests/
if(LAMPLIGHT_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Test folders mirror the source folders (tests/engine/storage for engine/storage, ...);
  # each folder with sources is one executable, named after its path (test_engine_storage).
  file(GLOB_RECURSE LL_TEST_DIRS LIST_DIRECTORIES true ${LL_ROOT}/tests/*)
  foreach(dir ${LL_TEST_DIRS})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    file(RELATIVE_PATH mod ${LL_ROOT}/tests ${dir})
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    # The font's tests need the GL renderer's library.
    if(NOT srcs OR (mod STREQUAL "engine/gl" AND NOT LL_HAVE_GL))
      continue()
    endif()
    string(REPLACE "/" "_" name "test_${mod}")
    add_executable(${name} ${srcs})
    # Engine tests link the engine alone: it never depends on game code (the stores' tests
    # save the game's records, so they link the game). Rules tests link the rules alone:
    # they never depend on the engine.
    if(mod MATCHES "^engine/(audio|core|platform|ui)$")
      target_link_libraries(${name} PRIVATE lamplight_engine GTest::gtest GTest::gtest_main)
    elseif(mod STREQUAL "engine/storage/web")
      # The browser's storage backend built natively, its localStorage a map in the tests.
      add_library(lamplight_storage_web STATIC ${LL_STORAGE_SHARED} ${LL_STORAGE_WEB})
      target_include_directories(lamplight_storage_web PUBLIC ${LL_ROOT} ${LL_STORAGE}/web)
      target_link_libraries(lamplight_storage_web PUBLIC nlohmann_json::nlohmann_json)
      target_link_libraries(${name} PRIVATE lamplight_storage_web lamplight_engine GTest::gtest GTest::gtest_main)
    elseif(mod STREQUAL "rules")
      target_link_libraries(${name} PRIVATE lamplight_rules GTest::gtest GTest::gtest_main)
    else()
      target_link_libraries(${name} PRIVATE lamplight_app GTest::gtest GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${LL_ROOT}/tests)
    target_compile_definitions(${name} PRIVATE
      LAMPLIGHT_RESOURCE_DIR="${LL_RESOURCES}"
      LAMPLIGHT_SOURCE_DIR="${LL_ROOT}"
      LAMPLIGHT_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # The engine's tests write their own scenes and records; the game's read the packed resources.
    if(NOT mod MATCHES "^engine/")
      add_dependencies(${name} lamplight_resources)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endforeach()
  # The screenshot tests look at pictures the game program takes (the image library as a
  # system include: its own warnings are not the tests' concern).
  target_include_directories(test_app SYSTEM PRIVATE ${LL_STB_INCLUDE})
  if(LL_HAVE_GL AND NOT EMSCRIPTEN)
    add_dependencies(test_app lamplight)
    target_compile_definitions(test_app PRIVATE LAMPLIGHT_WINDOW_BUILD=1)
  endif()
  if(TARGET test_engine_gl)
    target_link_libraries(test_engine_gl PRIVATE lamplight_gl)
    target_compile_definitions(test_engine_gl PRIVATE LAMPLIGHT_FONT_FILE="${LL_FONT_FILE}")
  endif()
endif()

# --- benchmarks
if(LAMPLIGHT_BENCH)
  find_package(benchmark QUIET)
  file(GLOB LL_BENCH_SOURCES CONFIGURE_DEPENDS ${LL_ROOT}/bench/*.cpp)
  if(benchmark_FOUND AND LL_BENCH_SOURCES)
    add_executable(lamplight_bench ${LL_BENCH_SOURCES})
    target_link_libraries(lamplight_bench PRIVATE lamplight_app benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(lamplight_bench PRIVATE LAMPLIGHT_RESOURCE_DIR="${LL_RESOURCES}")
    add_dependencies(lamplight_bench lamplight_resources)
  endif()
endif()

# --- the window floor: a bare GLES 3 window that clears and swaps (make bench-window)
if(LL_HAVE_GL AND NOT EMSCRIPTEN)
  # The bare window, with only the memory report of the engine beside it.
  add_executable(lamplight_window_floor ${LL_ROOT}/bench/window/WindowFloor.cpp ${LL_ROOT}/engine/platform/ProcessMemory.cpp)
  target_include_directories(lamplight_window_floor PRIVATE ${LL_ROOT})
  target_link_libraries(lamplight_window_floor PRIVATE glfw PkgConfig::LL_GLES)
endif()

# --- fuzz targets for the level reader and the level code decoder (clang + libFuzzer)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND LAMPLIGHT_FUZZ)
  add_executable(fuzz_level_reader ${LL_ROOT}/fuzz/fuzz_level_reader.cpp)
  target_link_libraries(fuzz_level_reader PRIVATE lamplight_rules)
  target_compile_options(fuzz_level_reader PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_level_reader PRIVATE -fsanitize=fuzzer)
  add_executable(fuzz_share_code ${LL_ROOT}/fuzz/fuzz_share_code.cpp)
  target_link_libraries(fuzz_share_code PRIVATE lamplight_rules)
  target_compile_options(fuzz_share_code PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_share_code PRIVATE -fsanitize=fuzzer)
endif()
