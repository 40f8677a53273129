# One way to declare each kind of target, so visibility, output names and test wiring stay alike.

set(ZV_VERSION_STRING "${PROJECT_VERSION}")

# zv_add_shared_library(<name> EXPORT_MACRO <MACRO>)
# A shared runtime library: hidden visibility, its export macro defined while building it.
function(zv_add_shared_library name)
  cmake_parse_arguments(ARG "" "EXPORT_MACRO" "" ${ARGN})
  add_library(${name} SHARED)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${ARG_EXPORT_MACRO}_BUILD ZV_FILE_VERSION="${ZV_VERSION_STRING}"
    ZV_SO_VERSION="${PROJECT_VERSION_MAJOR}")
  # The SONAME carries the major version alone: a fix release replaces the file without
  # relinking what uses it.
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR} INSTALL_RPATH "$ORIGIN")
  # No development package: the unversioned link name stays in the build.
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
  set_property(GLOBAL APPEND PROPERTY ZV_RUNTIME_LIBRARIES ${name})
endfunction()

# zv_add_component_library(<name> [SHARED_SERVICES] [TEST_ONLY] [OUTPUT_NAME <file name>])
# A control or component library the host loads by its file: a module named after the
# deliverable (<name>.so, or OUTPUT_NAME where the deliverable's name is no target name),
# stamped with the version GetFileVersion reads, and showing the loader nothing but its
# ZV_COM_LIBRARY_ENTRY, which is how a host tells it from other libraries without loading it
# (platform/com/ComponentFolders.h). SHARED_SERVICES links its own copy of the shared data-entry
# services; the version script keeps that copy's symbols, and those of every static library
# linked in, inside the module, so two libraries' copies never bind to each other.
# TEST_ONLY puts a test's library in the build's testlib folder, apart from the libraries the
# demo host offers from lib.
function(zv_add_component_library name)
  cmake_parse_arguments(ARG "SHARED_SERVICES;TEST_ONLY" "OUTPUT_NAME" "" ${ARGN})
  add_library(${name} MODULE)
  target_link_libraries(${name} PRIVATE zvPlatform zvComponentVersion)
  if(ARG_SHARED_SERVICES)
    target_link_libraries(${name} PRIVATE zvObjectsShared)
  endif()
  set(exports ${PROJECT_SOURCE_DIR}/cmake/ComponentLibrary.map)
  target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${name})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LINKER_LANGUAGE CXX
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  if(ARG_TEST_ONLY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZV_TEST_LIBRARY_OUTPUT_DIRECTORY})
  endif()
  # The clinical controls and framework components install into the components' folder; a
  # test's library (any under tests/) stays in the build.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  if(NOT ARG_TEST_ONLY AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
    install(TARGETS ${name} LIBRARY DESTINATION ${ZV_INSTALL_COMPONENTDIR} COMPONENT clinical)
    set_property(GLOBAL APPEND PROPERTY ZV_INSTALLED_COMPONENTS ${name})
  endif()
endfunction()

# zv_add_test_suite(<name> [SHARDS <n>] LIBS <libs...>)
# One GoogleTest executable per source folder, run by CTest as one test: starting a process per
# test case cost more than the cases themselves. Run one case with --gtest_filter. SHARDS splits
# a long suite into n CTest tests (<name>.1 to <name>.n), each running every n-th case
# (GoogleTest's sharding), so it no longer sets the length of a parallel run. The CTest names
# are in the target's ZV_TESTS property.
function(zv_add_test_suite name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/testkit/TestMain.cpp)
  target_link_libraries(${name} PRIVATE zvTestKit ${ARG_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/testkit/QtPrinters.h)
  set(environment QT_QPA_PLATFORM=offscreen ${ZV_SANITIZER_TEST_ENVIRONMENT})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${ZV_TEST_TIMEOUT})
    set_target_properties(${name} PROPERTIES ZV_TESTS ${name})
    return()
  endif()
  set(tests)
  foreach(shard RANGE 1 ${ARG_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT ${ZV_TEST_TIMEOUT}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    list(APPEND tests ${name}.${shard})
  endforeach()
  set_target_properties(${name} PROPERTIES ZV_TESTS "${tests}")
endfunction()

# zv_add_benchmark(<name> [WIDGET_MAIN] LIBS <libs...>)
# WIDGET_MAIN: the shared main (an offscreen application, then the benchmarks) instead of one
# of its own.
function(zv_add_benchmark name)
  cmake_parse_arguments(ARG "WIDGET_MAIN" "" "LIBS" ${ARGN})
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(ARG_WIDGET_MAIN)
    target_link_libraries(${name} PRIVATE zvWidgetBenchMain)
  endif()
endfunction()

# zv_add_fuzzer(<name> LIBS <libs...>): a libFuzzer target, built with clang and the sanitizers.
function(zv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# zv_precompile_headers(<folder>): compiles the headers of cmake/Precompiled.h once for the
# whole build and has every C++ target under <folder> read them from there; test code (tests/,
# testkit/) shares one of cmake/PrecompiledTests.h, compiled with its options. A header per
# target was a quarter of a cold build. Only with clang: its precompiled headers go through the
# compiler cache, GCC's would switch it off. clang takes a shared header only where the options
# that shape code agree (optimisation, position independence, visibility, the value of each
# macro both define), so each is compiled by a target of its own with the options and the
# common Qt (and GoogleTest) usage of the code that reads it; macros a target adds are its
# own. The fuzz targets, with their sanitizer options, keep a header each.
function(zv_precompile_headers folder)
  if(NOT TARGET zvPrecompiled)
    zv_add_precompiled_header(zvPrecompiled ${PROJECT_SOURCE_DIR}/cmake/Precompiled.h)
    if(ZV_BUILD_TESTS)
      zv_add_precompiled_header(zvPrecompiledTests ${PROJECT_SOURCE_DIR}/cmake/PrecompiledTests.h)
      target_compile_options(zvPrecompiledTests PRIVATE ${ZV_TEST_CODE_OPTIONS})
      # Qt Test's usage without its per-target test folder macros, which differ by target.
      target_link_libraries(zvPrecompiledTests PRIVATE GTest::gtest GTest::gmock)
      target_include_directories(zvPrecompiledTests PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(zvPrecompiledTests PRIVATE QT_TESTLIB_LIB)
    endif()
  endif()
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^zvPrecompiled")
      continue()
    endif()
    # A program linking nothing (no Qt) would neither compile with the header (its code is not
    # position-independent) nor link with it.
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    if(folder MATCHES "^${PROJECT_SOURCE_DIR}/fuzz(/|$)")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Precompiled.h)
    elseif(folder MATCHES "^${PROJECT_SOURCE_DIR}/(tests|testkit)(/|$)")
      # Without the tests (a fuzz build) the test kit's fixtures compile without one: the
      # libraries' header has other optimisation options.
      if(TARGET zvPrecompiledTests)
        target_precompile_headers(${target} REUSE_FROM zvPrecompiledTests)
      endif()
    else()
      target_precompile_headers(${target} REUSE_FROM zvPrecompiled)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${folders})
    zv_precompile_headers(${sub})
  endforeach()
endfunction()

# zv_add_precompiled_header(<name> <header>): the target that compiles <header> for others to
# reuse; its one source file is empty.
function(zv_add_precompiled_header name header)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles the shared precompiled header; nothing else.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
  # Without the header times in it, a precompiled header the compiler cache hands back stays
  # valid for a checkout whose headers are the same but were written at another time.
  target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  target_precompile_headers(${name} PRIVATE ${header})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# zv_moc_project_includes(<folder>): every target under <folder> whose files declare a Qt
# meta-object runs moc through MocProjectIncludes.sh.in, which gives moc this project's include
# folders only (see there); a target whose files declare none is built without moc (its moc
# step and empty moc file cost a CPU-second a target, for seventy targets). Which targets need
# moc is decided when the build is configured: after adding the first Q_OBJECT to a target's
# files, run cmake again (the include check says so too).
function(zv_moc_project_includes folder)
  set(wrapper ${CMAKE_BINARY_DIR}/MocProjectIncludes.sh)
  get_target_property(ZV_QT_MOC Qt6::moc LOCATION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/MocProjectIncludes.sh.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    zv_declares_meta_objects(${target} declares)
    if(declares)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    else()
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${folders})
    zv_moc_project_includes(${sub})
  endforeach()
endfunction()

# The files moc would read for <target>: its sources, and the headers of the same name beside
# each source file (and its _p.h). <result> is true when one of them names a meta-object macro
# or a moc output, or when one is not there yet (generated: moc decides then).
function(zv_declares_meta_objects target result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(source MATCHES "\\.(cpp|h)$")
      list(APPEND files ${source})
    endif()
    if(source MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" "" base ${source})
      foreach(header ${base}.h ${base}_p.h)
        if(EXISTS ${header})
          list(APPEND files ${header})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file ${files})
    if(NOT EXISTS ${file})
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    file(STRINGS ${file} found LIMIT_COUNT 1
      REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include +[\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]")
    if(found)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()
