# korva_engine_library(NAME SOURCES... [DEPENDS libs...]): a static engine library without Qt.
function(korva_engine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# korva_ui_library(NAME SOURCES... [DEPENDS libs...]): a static window library on Qt.
function(korva_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Qt6::Widgets)
endfunction()

# korva_test(NAME SOURCES... DEPENDS libs... [LABEL unit|gui|slow]): one GoogleTest executable.
# Tests run with the build's bin/ folder as their working folder, so the shipped data files are at hand.
function(korva_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVA_BIN_DIR="${KORVA_BIN_DIR}")
  add_dependencies(${name} korva_data)
  set(env "")
  if(ARG_LABEL STREQUAL "gui")
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${KORVA_BIN_DIR}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${env}" DISCOVERY_TIMEOUT 60)
endfunction()

# korva_fuzz(NAME SOURCE DEPENDS libs...): a libFuzzer target, built only with KORVA_FUZZ under clang.
# Its seed corpus lives in tests/fuzz/corpus/NAME.
function(korva_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT KORVA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
endfunction()

# korva_subsystem(NAME [DEPENDS libs...] [UI_DEPENDS libs...]): the engine library korva_NAME from the .cpp files
# of this folder and, in a full build, the window library korva_NAME_ui from ui/.
function(korva_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(engine_sources)
    korva_engine_library(korva_${name} SOURCES ${engine_sources} DEPENDS ${ARG_DEPENDS})
  else()
    # A subsystem whose engine has no code yet still gives its window library something to link.
    add_library(korva_${name} INTERFACE)
    target_include_directories(korva_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(korva_${name} INTERFACE ${ARG_DEPENDS})
  endif()
  if(NOT KORVA_ENGINE_ONLY)
    file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    if(ui_sources)
      korva_ui_library(korva_${name}_ui SOURCES ${ui_sources} DEPENDS korva_${name} ${ARG_UI_DEPENDS})
    endif()
  endif()
endfunction()
