# Checks the desktop entry with desktop-file-validate (package desktop-file-utils) and fails on
# anything it says, hints included: a hint such as "more than one main category" means menus that
# list the program twice. Run by CTest: cmake -DENTRY=<file.desktop> -P desktop_entry_check.cmake
cmake_minimum_required(VERSION 3.25)
find_program(validate desktop-file-validate)
if(NOT validate)
  message(FATAL_ERROR "desktop-file-validate is not installed (Debian package desktop-file-utils; `make deps`)")
endif()
execute_process(COMMAND "${validate}" "${ENTRY}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${out}${err}" said)
if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate (exit ${rc}) on ${ENTRY}:\n${said}")
endif()
