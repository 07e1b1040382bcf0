# The Qt headers that most of the user interface's sources include.
set(ZK_QT_HEADERS <QApplication> <QDialog> <QEvent> <QFontMetrics> <QKeyEvent> <QLineEdit> <QMenu> <QMouseEvent>
    <QPainter> <QPointer> <QPushButton> <QScreen> <QString> <QTimer> <QWidget>)

# Each source folder is one library whose sources are the folder's .cpp files, so a new file needs
# no edit here. Static, unless BUILD_SHARED_LIBS is on: CI's sanitizer builds make them shared, so
# that a hundred test programs do not each carry the instrumented libraries (8.4 GB against 3.4).
# A folder without sources yet is an interface library. FILES narrows a folder to the files
# matching those globs; EXCLUDE drops the files whose path matches a regex.
function(zk_folder_library name)
  cmake_parse_arguments(ARG "QT_HEADERS" "EXCLUDE" "DIRS;FILES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    if(ARG_FILES)
      list(TRANSFORM ARG_FILES PREPEND ${dir}/ OUTPUT_VARIABLE patterns)
      file(GLOB dir_srcs CONFIGURE_DEPENDS ${patterns})
      list(APPEND srcs ${dir_srcs})
    else()
      file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
      file(GLOB dir_hdrs CONFIGURE_DEPENDS ${dir}/*.h)
      list(APPEND srcs ${dir_srcs} ${dir_hdrs})
    endif()
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.(cpp|c)$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # QT_HEADERS: where nothing is optimised (the sanitizer builds), parsing Qt's headers is most of
    # a user-interface source's compile time, and they are parsed once for the library; optimised,
    # the time goes to the optimiser and that gains nothing.
    if(ARG_QT_HEADERS AND CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_precompile_headers(${name} PRIVATE ${ZK_QT_HEADERS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# One test executable per tests/<folder>/test_*.cpp, labelled with its folder.
function(zk_folder_tests label)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  math(EXPR _discovery_seconds "${ZK_TEST_DEADLINE_MS} / 1000")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  # Test code is built to be run once, not stepped through or timed (the code under test is the
  # libraries', optimised as the program is): unoptimised, with line tables (enough for a backtrace)
  # rather than full debug information, which took half of a test's compile time.
  set(options -O0 -g1)
  # What the folder's tests include most (the test libraries; Qt's headers that the user interface
  # includes) is parsed once, for all of them: that was a third of a test's compile time.
  set(headers_list <gtest/gtest.h> <gmock/gmock.h> <functional> <memory> <string> <vector>)
  if(ARG_QT)
    list(APPEND headers_list ${ZK_QT_HEADERS} <QLabel> <QTest>)
  endif()
  file(RELATIVE_PATH headers ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${headers}_headers" headers)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${headers}.cpp CONTENT "")
  add_library(${headers} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${headers}.cpp)
  set_target_properties(${headers} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${headers} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_options(${headers} PRIVATE ${options})
  target_precompile_headers(${headers} PRIVATE ${headers_list})
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    set(target ${label}_${stem})
    # Every test process gets a private HOME and XDG folders (tests/PrivateHome.cpp), built once
    # for all of them (tests/CMakeLists.txt). No test source declares a QObject class: nothing to
    # run moc on.
    if(ARG_QT)
      add_executable(${target} ${t} $<TARGET_OBJECTS:zk_test_qt_offscreen> $<TARGET_OBJECTS:zk_test_private_home>)
    else()
      add_executable(${target} ${t} $<TARGET_OBJECTS:zk_test_private_home>)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(${target} PRIVATE ${options})
    target_precompile_headers(${target} REUSE_FROM ${headers})
    # One variable only: discovery flattens a list of them. Qt tests get their platform from
    # tests/QtOffscreen.cpp instead. Listing the tests takes the suite's one deadline too (seconds
    # here): a Qt test program on a busy machine took 9 s, past ctest's 5.
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${_discovery_seconds}
      PROPERTIES LABELS ${label} ENVIRONMENT "ZK_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
  endforeach()
endfunction()
