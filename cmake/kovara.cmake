# Helpers shared by every folder's CMakeLists.

# Each library names the libraries it stands on (DEPS); a program links the libraries it
# uses and gets theirs with them, in order. A library reaching above its layer does not link:
# nothing above it is on its line. cmake/CheckLayers.cmake checks the includes themselves.

# kvo_add_child_folders(): add_subdirectory for every child folder that has a CMakeLists.txt.
macro(kvo_add_child_folders)
  file(GLOB kvo_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(kvo_child ${kvo_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${kvo_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${kvo_child}/CMakeLists.txt)
      add_subdirectory(${kvo_child})
    endif()
  endforeach()
endmacro()

# kvo_library(NAME [DEPS ...]): one static library from every .cpp in the current folder
# (recursively), exposing src/ as the include root, linking the libraries DEPS names (its
# users get them too). A child folder with a CMakeLists.txt of its own is a library of its
# own and is left out.
function(kvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      list(FILTER sources EXCLUDE REGEX "^${child}/")
    endif()
  endforeach()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kvo_${name} STATIC ${sources})
  target_include_directories(kvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(kvo_${name} PUBLIC Threads::Threads ${ARG_DEPS})
  target_compile_definitions(kvo_${name} PUBLIC KVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KVO_ASSETS_DIR="${KVO_ASSETS_DIR}" KVO_VERSION="${PROJECT_VERSION}")
  kvo_link_check(kvo_${name})
endfunction()

# kvo_link_check(LIBRARY): a program of every object of LIBRARY and nothing but the libraries
# it names, so a library that uses one it does not name (one above it) fails the build.
function(kvo_link_check library)
  add_executable(linkcheck_${library} ${PROJECT_SOURCE_DIR}/cmake/link_check.cpp)
  set_target_properties(linkcheck_${library} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkcheck)
  target_link_libraries(linkcheck_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()

# kvo_folder_library(VAR FOLDER): the library of src/FOLDER (kvo_FOLDER) when there is one.
function(kvo_folder_library var folder)
  set(${var} "" PARENT_SCOPE)
  if(TARGET kvo_${folder})
    set(${var} kvo_${folder} PARENT_SCOPE)
  endif()
endfunction()

# kvo_test_support(FOLDER [DEPS ...]): the helpers in tests/FOLDER/support as one library,
# so suites of other folders can reuse them (kvo_tests(SUPPORT FOLDER ...)). It links the
# folder's library and DEPS (given by the folder's own suites, which make it first).
function(kvo_test_support folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/support/*.cpp)
  if(support AND NOT TARGET kvo_testsupport_${folder})
    kvo_folder_library(own ${folder})
    add_library(kvo_testsupport_${folder} STATIC ${support})
    target_include_directories(kvo_testsupport_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(kvo_testsupport_${folder} PUBLIC ${own} ${ARG_DEPS} GTest::gtest GTest::gmock)
  endif()
endfunction()

# kvo_tests([LABELS ...] [NOSANITIZE] [TIMEOUT s] [DEPS ...] [SUPPORT folders...]): one
# GoogleTest executable per *_test.cpp in the current folder, each registered with ctest and
# labelled (default label: unit). Each links the folder's library (tests/net: kvo_net), DEPS
# and the folder's own support/ helpers.
function(kvo_tests)
  cmake_parse_arguments(ARG "NOSANITIZE" "TIMEOUT" "LABELS;DEPS;SUPPORT" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_NOSANITIZE)
    list(APPEND ARG_LABELS nosanitize)
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kvo_folder_library(own ${folder})
  kvo_test_support(${folder} DEPS ${ARG_DEPS})
  set(support_libs)
  foreach(s ${folder} ${ARG_SUPPORT})
    kvo_test_support(${s})
    if(TARGET kvo_testsupport_${s})
      list(APPEND support_libs kvo_testsupport_${s})
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe test_${folder}_${stem})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${support_libs} ${own} ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    add_test(NAME ${folder}.${stem} COMMAND ${exe})
    # No sound device in tests unless a test picks a driver itself (SDL's disk driver).
    set_tests_properties(${folder}.${stem} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "KVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};KVO_BUILD_DIR=${CMAKE_BINARY_DIR};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;SDL_AUDIODRIVER=dummy")
  endforeach()
endfunction()

# kvo_benches([DEPS ...]): one Google Benchmark program per *_bench.cpp in the current
# folder, linking the folder's library and DEPS.
function(kvo_benches)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kvo_folder_library(own ${folder})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(src ${benches})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    set_target_properties(bench_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_include_directories(bench_${stem} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(bench_${stem} PRIVATE ${own} ${ARG_DEPS} benchmark::benchmark_main)
  endforeach()
endfunction()

# kvo_fuzzers([DEPS ...]): one libFuzzer target per *_fuzz.cpp in the current folder,
# linking the folder's library and DEPS.
function(kvo_fuzzers)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  kvo_folder_library(own ${folder})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(fuzz_${stem} ${src})
    set_target_properties(fuzz_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${stem} PRIVATE ${own} ${ARG_DEPS})
  endforeach()
endfunction()
