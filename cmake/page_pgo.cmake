# Profile-guided optimization of the page analysis (KORVEX_PGO=ON, GCC only). The page
# analysis is the hottest code of a crawl, and much of its time goes to branches whose
# direction depends on the page. A nested build (in page-training/ of the build folder,
# with KORVEX_PGO_TRAINING_BUILD) compiles the page analysis instrumented into
# korvex-page-training, which analyses a generated site the way a crawl does: the crawl
# benchmark's site (bench/crawl/make_site.py), not the corpus of the page analysis
# benchmark. This build then compiles the page analysis with the profile of that run.
# The tokenizer's roads the crawl never takes (every tag with its parameter list) are
# laid out as cold code then, and run slower.
#
# The nested build has this build's layout, so each object has the same relative path in
# both: GCC finds the counts of functions with internal linkage by that path. Sources the
# run never reached stay optimized as usual (-fprofile-partial-training).
# Included from src/CMakeLists.txt, after korvex_core is defined.

set(KORVEX_PGO_SOURCES
  analysis/html_tokenizer.cpp analysis/tag_links.cpp analysis/tag_text_values.cpp
  analysis/url_resolution.cpp analysis/link_offerer.cpp analysis/text_links.cpp)

if(KORVEX_PGO_TRAINING_BUILD)
  foreach(source IN LISTS KORVEX_PGO_SOURCES)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fprofile-generate -fprofile-update=single)
  endforeach()
  add_executable(korvex-page-training ${CMAKE_SOURCE_DIR}/tools/page_training.cpp)
  target_link_libraries(korvex-page-training PRIVATE korvex_core)
  target_link_options(korvex-page-training PRIVATE -fprofile-generate)
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KORVEX_PGO needs GCC (found ${CMAKE_CXX_COMPILER_ID})")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(ExternalProject)

# The profile fits only code compiled with the same options: the nested build gets this
# build's compiler and flags.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(training_build ${CMAKE_BINARY_DIR}/page-training)
set(training_program ${training_build}/bin/korvex-page-training)
ExternalProject_Add(korvex_page_training_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${training_build}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_CACHE_ARGS
    -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
    -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
    -DCMAKE_CXX_FLAGS_${build_type}:STRING=${CMAKE_CXX_FLAGS_${build_type}}
    -DKORVEX_SANITIZE:BOOL=${KORVEX_SANITIZE}
    -DKORVEX_PGO_TRAINING_BUILD:BOOL=ON
    -DKORVEX_BUILD_GUI:BOOL=OFF -DKORVEX_BUILD_TESTS:BOOL=OFF -DKORVEX_BUILD_BENCH:BOOL=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target korvex-page-training
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${training_program})

set(stamp ${CMAKE_CURRENT_BINARY_DIR}/page-training.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND}
    -DPYTHON=${Python3_EXECUTABLE}
    -DSITE_SCRIPT=${CMAKE_SOURCE_DIR}/bench/crawl/make_site.py
    -DSITE_DIR=${training_build}/site
    -DTRAINING=${training_program}
    -DPARSER_DB=${CMAKE_SOURCE_DIR}/data/Data/parser.db
    -DTRAINING_OBJECTS=${training_build}/src/CMakeFiles/korvex_core.dir
    -DCORE_OBJECTS=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/korvex_core.dir
    "-DSOURCES=${KORVEX_PGO_SOURCES}"
    -P ${CMAKE_SOURCE_DIR}/cmake/run_page_training.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS korvex_page_training_build ${training_program} ${CMAKE_SOURCE_DIR}/bench/crawl/make_site.py
    ${CMAKE_SOURCE_DIR}/cmake/run_page_training.cmake
  COMMENT "Training the page analysis for the profile-guided build"
  VERBATIM)
add_custom_target(korvex_page_profile DEPENDS ${stamp})

# korvex_core compiles the page analysis after the training, with its profile.
add_dependencies(korvex_core korvex_page_profile)
foreach(source IN LISTS KORVEX_PGO_SOURCES)
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS
    -fprofile-use -fprofile-partial-training -Wno-missing-profile)
endforeach()
