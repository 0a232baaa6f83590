# zel_folder_library(NAME [DEPS ...]): one static target per source folder (or platform area).
# Every such target also goes, whole, into libzelconfig.so.
function(zel_folder_library name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Z_DEPS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZEL_ARCHIVES ${name})
endfunction()

# zel_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
function(zel_test name)
  cmake_parse_arguments(Z "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# zel_whole_shared_library(NAME): a shared object holding every object of every folder
# target, whether or not something inside it refers to them. It exports only the public
# interface (cmake/zelconfig.map); programs and tests that need internals link the folder targets.
function(zel_whole_shared_library name)
  get_property(archives GLOBAL PROPERTY ZEL_ARCHIVES)
  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set(whole "")
  foreach(t ${archives})
    list(APPEND whole "$<TARGET_FILE:${t}>")
  endforeach()
  target_link_options(${name} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/zelconfig.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/zelconfig.map)
  target_link_libraries(${name} PRIVATE ${archives})
endfunction()
