# zavovoz_set_levels(<area> <level> ... [<area>/<sub-folder> <level> ...])
# The layering table: an area may link and include only areas of a lower level, so areas
# of one level know nothing of each other. An entry <area>/<sub-folder> gives a sub-folder
# of an area a level among that area's sub-folders: once one has a level, all must have
# one, and a sub-folder includes only lower ones (the include-level test holds that; one
# library has no links to check). Call once, before any area is declared; the links are
# checked when the top directory is done, so declaration order does not matter.
function(zavovoz_set_levels)
  set(table ${ARGN})
  set(areas)
  set(foldered)
  while(table)
    list(POP_FRONT table area level)
    if(NOT level MATCHES "^[0-9]+$")
      message(FATAL_ERROR "zavovoz_set_levels: ${area} has no numeric level")
    endif()
    if(area MATCHES "^([^/]+)/[^/]+$")
      list(APPEND foldered ${CMAKE_MATCH_1})
      continue()
    elseif(area MATCHES "/")
      message(FATAL_ERROR "zavovoz_set_levels: ${area} is neither an area nor a sub-folder of one")
    endif()
    set_property(GLOBAL PROPERTY ZAVOVOZ_AREA_LEVEL_${area} ${level})
    list(APPEND areas ${area})
  endwhile()
  foreach(area IN LISTS foldered)
    if(NOT area IN_LIST areas)
      message(FATAL_ERROR "zavovoz_set_levels: sub-folders of ${area} have levels, but ${area} has none")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ZAVOVOZ_LEVEL_TABLE ${ARGN})
  set(ZAVOVOZ_AREAS ${areas} PARENT_SCOPE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zavovoz_check_layering)
endfunction()

# Records a target of an area for the layering check.
function(zavovoz_record_area name area)
  get_property(level GLOBAL PROPERTY ZAVOVOZ_AREA_LEVEL_${area})
  if("${level}" STREQUAL "")
    message(FATAL_ERROR "${name}: area \"${area}\" has no level in the layering table")
  endif()
  set_property(TARGET ${name} PROPERTY ZAVOVOZ_AREA ${area})
  set_property(GLOBAL APPEND PROPERTY ZAVOVOZ_LAYERED_TARGETS ${name})
endfunction()

# zavovoz_add_library(<name> AREA <area> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Declares one static library of an area.
# Every library, test and benchmark lists its sources one way: each .cpp on a line of its
# own, sorted without regard to case; headers are not listed.
function(zavovoz_add_library name)
  cmake_parse_arguments(ARG "" "AREA" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT DEFINED ARG_AREA)
    message(FATAL_ERROR "${name}: AREA is required")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  zavovoz_record_area(${name} ${ARG_AREA})
  set_property(GLOBAL APPEND PROPERTY ZAVOVOZ_AREA_LIBRARIES ${name})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # Headers are included as "Area/Header.h" from the ZavovozApp folder.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/ZavovozApp)
  zavovoz_set_warnings(${name})
  zavovoz_precompile_headers(${name} Qt)
  zavovoz_unity_build(${name})
endfunction()

# zavovoz_add_program(<name> AREA <area> SOURCES ... DEPS ...)
# Declares an executable of an area; it stands in the layering like a library.
function(zavovoz_add_program name)
  cmake_parse_arguments(ARG "" "AREA" "SOURCES;DEPS" ${ARGN})
  if(NOT DEFINED ARG_AREA)
    message(FATAL_ERROR "${name}: AREA is required")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  zavovoz_record_area(${name} ${ARG_AREA})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/ZavovozApp)
  zavovoz_set_warnings(${name})
  zavovoz_precompile_headers(${name} Qt)
  zavovoz_unity_build(${name})
endfunction()

# Every link of every recorded target, however it was added, goes to a lower level or
# stays in the target's own area. A link to a Zavovoz target outside the table fails too.
function(zavovoz_check_layering)
  get_property(targets GLOBAL PROPERTY ZAVOVOZ_LAYERED_TARGETS)
  set(failed FALSE)
  foreach(name IN LISTS targets)
    get_target_property(area ${name} ZAVOVOZ_AREA)
    get_property(level GLOBAL PROPERTY ZAVOVOZ_AREA_LEVEL_${area})
    get_target_property(direct ${name} LINK_LIBRARIES)
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    set(deps)
    foreach(item IN LISTS direct interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(NOT item MATCHES "-NOTFOUND$")
        list(APPEND deps "${item}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(depArea ${dep} ZAVOVOZ_AREA)
      else()
        set(depArea depArea-NOTFOUND)
      endif()
      if(NOT depArea)
        if(dep MATCHES "^Zavovoz")
          message(SEND_ERROR "${name} (${area}, level ${level}) links ${dep}, whose level is unknown")
          set(failed TRUE)
        endif()
        continue()
      endif()
      get_property(depLevel GLOBAL PROPERTY ZAVOVOZ_AREA_LEVEL_${depArea})
      if(NOT depArea STREQUAL area AND NOT depLevel LESS level)
        message(SEND_ERROR
          "${name} (${area}, level ${level}) may not link ${dep} (${depArea}, level ${depLevel})")
        set(failed TRUE)
      endif()
    endforeach()
  endforeach()
  if(failed)
    message(FATAL_ERROR "The layering refuses the links above")
  endif()
endfunction()

# zavovoz_precompile_headers(<target> <Qt|Tests> [ALWAYS] [more headers...])
# Parses cmake/pch/<kind>.h once per target instead of once per source. Building it costs
# about as much as a large source, so a target of fewer than four sources goes without unless
# ALWAYS says that others reuse it. Off with ZAVOVOZ_PRECOMPILED_HEADERS=OFF, which shows a
# source that leans on it for an include. Sets ZAVOVOZ_PRECOMPILED in the caller to say whether
# the target got one.
function(zavovoz_precompile_headers target kind)
  cmake_parse_arguments(ARG "ALWAYS" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(ZAVOVOZ_PRECOMPILED_HEADERS AND (ARG_ALWAYS OR count GREATER_EQUAL 4))
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h
      ${ARG_UNPARSED_ARGUMENTS})
    set(ZAVOVOZ_PRECOMPILED TRUE PARENT_SCOPE)
    # GCC writes a precompiled header differently each time it builds one, and ccache hashes
    # it into every object that uses it: each rebuild of it (a fresh clone, another build type)
    # made all of its target's objects miss the cache. ccache hashes this digest of what goes
    # into it instead; the compile line, which ccache hashes too, carries the flags.
    # Names relative to the tree, so that every clone writes the same digest.
    set(extra)
    foreach(header IN LISTS ARG_UNPARSED_ARGUMENTS)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
      list(APPEND extra ${name})
    endforeach()
    set(digest "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} Qt ${Qt6_VERSION} ${kind} ${extra}")
    file(GLOB headers ${PROJECT_SOURCE_DIR}/cmake/pch/*.h)
    foreach(header IN LISTS headers ARG_UNPARSED_ARGUMENTS ZAVOVOZ_PCH_SYSTEM_HEADERS)
      if(EXISTS ${header})
        file(SHA256 ${header} hash)
        string(APPEND digest " ${hash}")
      endif()
    endforeach()
    string(SHA256 digest "${digest}")
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum
      CONTENT "${digest}\n")
  else()
    set(ZAVOVOZ_PRECOMPILED FALSE PARENT_SCOPE)
  endif()
endfunction()

# zavovoz_unity_build(<target>)
# Compiles the target's sources ZAVOVOZ_UNITY_BATCH_SIZE at a time as one translation unit, so
# that the headers, and the templates they instantiate, are compiled once per batch instead of
# once per source. Names private to a source must therefore differ from those of the others in
# its target. Off with ZAVOVOZ_UNITY_BUILD=OFF (the sanitizer build turns it off, so that there a
# source that leans on an include of another source of its batch fails).
# The batches are written by us rather than by CMake's UNITY_BUILD, whose batch files include
# each source by its absolute path: that path differs between clones, so no batch of one clone
# was ever found in the compiler cache by another (CI's clean clone compiled everything). Ours
# include each source by its path relative to the batch file, which is the same in every clone.
function(zavovoz_unity_build target)
  if(ZAVOVOZ_UNITY_BUILD)
    # At the end of the directory, once every source and source property is known (a deferred
    # call reads its arguments when it runs, so the target's name is put into it now).
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_CURRENT_SOURCE_DIR}]] CALL zavovoz_write_unity_batches [[${target}]])")
    # GCC takes a source of the batch for a header and would warn of every class there whose base
    # or member lies in the anonymous namespace (a fixture and its tests, a private helper type).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Leaves out of the batches what CMake's own unity build leaves out: sources that are generated,
# lie outside the tree, are marked to stay apart, or carry compile settings of their own.
function(zavovoz_unity_batchable source_path result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT source_path MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_path}" NORMALIZE inside)
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source_path}" NORMALIZE in_build)
  if(NOT inside OR in_build)
    return()
  endif()
  get_source_file_property(batched "${source_path}" ZAVOVOZ_BATCHED)
  get_source_file_property(header_only "${source_path}" HEADER_FILE_ONLY)
  if(header_only AND NOT batched)
    return()
  endif()
  foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
      INCLUDE_DIRECTORIES)
    get_source_file_property(value "${source_path}" ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

function(zavovoz_write_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/CMakeFiles/${target}.dir/Batches)
  set(batched "")
  set(batch_files "")
  set(text "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR ${source_dir})
    zavovoz_unity_batchable("${path}" batchable)
    if(NOT batchable)
      continue()
    endif()
    file(RELATIVE_PATH relative ${batch_dir} "${path}")
    string(APPEND text "#include \"${relative}\"\n")
    list(APPEND batched "${path}")
    math(EXPR count "${count} + 1")
    if(count EQUAL ZAVOVOZ_UNITY_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${text}" @ONLY)
      list(APPEND batch_files ${batch_dir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(text "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${text}" @ONLY)
    list(APPEND batch_files ${batch_dir}/batch_${index}.cpp)
  endif()
  if(batched)
    # The sources stay listed (automoc finds their headers through them) but are compiled only
    # through their batch; the mark lets another target of this folder batch a shared source too.
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON ZAVOVOZ_BATCHED ON)
    target_sources(${target} PRIVATE ${batch_files})
  endif()
endfunction()

function(zavovoz_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(ZAVOVOZ_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zavovoz_test_precompiled_header()
# One precompiled header for every suite instead of one each: each cost as much to build as a
# large source. It ends with the printers (a second -include would come before it).
function(zavovoz_test_precompiled_header)
  if(NOT ZAVOVOZ_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(ZavovozTestPrecompiled OBJECT ${PROJECT_SOURCE_DIR}/tests/TestSupport/PrecompiledHeaderHost.cpp)
  target_link_libraries(ZavovozTestPrecompiled PRIVATE Qt6::Widgets Qt6::Network Qt6::Test
    GTest::gtest GTest::gmock)
  target_include_directories(ZavovozTestPrecompiled PRIVATE ${PROJECT_SOURCE_DIR}/ZavovozApp
    ${PROJECT_SOURCE_DIR}/tests)
  zavovoz_set_warnings(ZavovozTestPrecompiled)
  zavovoz_precompile_headers(ZavovozTestPrecompiled Tests ALWAYS
    ${PROJECT_SOURCE_DIR}/tests/TestSupport/QtPrinters.h)
endfunction()

# zavovoz_add_test(<name> SOURCES ... DEPS ... [WIDGETS])
# One GoogleTest executable per area; each test case becomes a ctest entry.
function(zavovoz_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestSupport/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ZavovozSupport ZavovozTestSupport GTest::gtest GTest::gmock)
  if(ARG_WIDGETS)
    target_compile_definitions(${name} PRIVATE ZAVOVOZ_TEST_WIDGETS=1)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  if(ZAVOVOZ_PRECOMPILED_HEADERS)
    # GCC takes a precompiled header only where the macros it reads are defined alike, and the
    # QTest headers read the QT_..._LIB of Widgets, Network and Test: every suite links the three.
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
    target_precompile_headers(${name} REUSE_FROM ZavovozTestPrecompiled)
  else()
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/TestSupport/QtPrinters.h)
  endif()
  zavovoz_set_warnings(${name})
  zavovoz_unity_build(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
