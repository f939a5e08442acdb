# zavovoz_add_header_check(<test name>)
# Every header of the tree compiles on its own: one generated source per header, which includes
# only that header, built without precompiled headers or unity batches into object libraries
# that are not part of the usual build. The test of that name builds them. A header that leans
# on what its includer happened to include first fails here, whichever compiler builds.
# Each group compiles with the usage requirements of the libraries its headers belong to.
function(zavovoz_add_header_check test_name)
  get_property(libraries GLOBAL PROPERTY ZAVOVOZ_AREA_LIBRARIES)
  set(groups)
  foreach(library IN LISTS libraries)
    get_target_property(area ${library} ZAVOVOZ_AREA)
    zavovoz_header_check_group(${area} ZavovozApp/${area} ZavovozApp ${library})
    list(APPEND groups ${area})
  endforeach()
  zavovoz_header_check_group(LocalAIWorker ZavovozLocalAIWorker ZavovozLocalAIWorker
    ZavovozSupport Qt6::Core Qt6::Network)
  list(APPEND groups LocalAIWorker)
  if(TARGET ZavovozTestCloud)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
    # The suites reach each other's fixtures by folder, and one fixture reads its data folder
    # from a definition its suite gives.
    file(GLOB test_folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
    list(FILTER test_folders EXCLUDE REGEX "\\.txt$")
    zavovoz_header_check_group(Tests tests tests ${libraries} ZavovozTestSupport ZavovozTestHttp
      ZavovozTestCloud ZavovozTestLinks GTest::gtest GTest::gmock Qt6::Test
      INCLUDES ${test_folders}
      DEFINES ZAVOVOZ_TEST_WIDGETS=1 ZAVOVOZ_MODEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/Model/data")
    list(APPEND groups Tests)
  endif()
  if(TARGET ZavovozBenchSupport)
    zavovoz_header_check_group(Bench bench bench ${libraries} ZavovozBenchSupport benchmark::benchmark)
    list(APPEND groups Bench)
  endif()
  set(targets)
  foreach(group IN LISTS groups)
    if(TARGET ZavovozHeaderCheck${group})
      list(APPEND targets ZavovozHeaderCheck${group})
    endif()
  endforeach()
  add_custom_target(ZavovozHeaderCheck DEPENDS ${targets})
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target ZavovozHeaderCheck --parallel 4)
  # A build, not a test of the program: from a cold cache on a small machine it takes many
  # minutes, so it starts first and has a limit of its own.
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 2400 COST 100000)
endfunction()

# One object library for the headers under <folder> (relative to the tree), each included by
# its path relative to <include root>, compiled with the usage requirements of <libraries> and
# the INCLUDES and DEFINES that their includers give.
function(zavovoz_header_check_group group folder include_root)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINES" ${ARGN})
  set(libraries ${ARG_UNPARSED_ARGUMENTS})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${include_root}
    ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  if(NOT headers)
    return()
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
    set(path ${PROJECT_BINARY_DIR}/HeaderCheck/${group}/${source})
    file(CONFIGURE OUTPUT ${path} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND sources ${path})
  endforeach()
  set(target ZavovozHeaderCheck${group})
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${target} PRIVATE ${libraries})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/${include_root} ${ARG_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  zavovoz_set_warnings(${target})
  # Only the parsing matters: no optimiser time on what is thrown away.
  target_compile_options(${target} PRIVATE -O0)
endfunction()
