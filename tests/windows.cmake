# The tests of the Windows build, cross-compiled and run under Wine (the toolchain's emulator):
# the core's unit tests and the Win32 backend's against the real system calls, the real programs
# against an independent model of the capture rules, and scenarios of the window and of faults.

# GoogleTest from Debian's sources, built with the cross-compiler; Windows' own threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources not found: apt-get install googletest")
endif()
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Everything that does not need a POSIX system: the core's tests, the pure Win32 mappings and the
# label hand-off, the tools' parsers, skein-report's counting and page, and the tests of the Win32
# backend itself (win32/).
file(GLOB SKEIN_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS app/*.cpp capture/*.cpp settings/*.cpp
     tools/*.cpp platform/win32_*.cpp platform/label_hand_off_test.cpp win32/*.cpp
     report/log_lines_test.cpp report/report_options_test.cpp report/report_figures_test.cpp
     report/report_page_test.cpp)
list(FILTER SKEIN_WINDOWS_TEST_SOURCES EXCLUDE REGEX
     "/tools/(feed_runner|tool_arguments|poll_watch)_test\\.cpp$")
add_executable(skein_tests ${SKEIN_WINDOWS_TEST_SOURCES})
target_include_directories(skein_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                               ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(skein_tests PRIVATE skein_feed skein_report skein_platform skein_core
                                          gtest_main skein_warnings)

# Each test under Wine costs a process start, so the whole suite runs as one test; its output
# names every case. The prefix is the build's own.
add_test(NAME windows_unit_tests COMMAND skein_tests)
set_tests_properties(windows_unit_tests PROPERTIES
  TIMEOUT 600 RESOURCE_LOCK build_wine_prefix
  ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix")

add_test(NAME wine_scenarios
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/scenarios.sh $<TARGET_FILE:skeinerward>
                 $<TARGET_FILE:skein-feed> $<TARGET_FILE:skein-poke>)
set_tests_properties(wine_scenarios PROPERTIES TIMEOUT 900
                                                ENVIRONMENT "${SKEIN_PRODUCT_ENVIRONMENT}")

add_test(NAME wine_differential_check
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/differential.sh $<TARGET_FILE:skeinerward>
                 $<TARGET_FILE:skein-feed> $<TARGET_FILE:skein-poke> 2000 70 60)
set_tests_properties(wine_differential_check PROPERTIES TIMEOUT 900)

# What Explorer shows of each executable that goes out: its version and its icon.
add_test(NAME windows_executable_resources
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/wine/executable_resources.py ${PROJECT_NAME}
                 ${PROJECT_VERSION} $<TARGET_FILE:skeinerward> $<TARGET_FILE:skein-feed>
                 $<TARGET_FILE:skein-report>)

# The installer, the installed program, its tools and Start-menu entries, and the uninstaller in a
# fresh Wine prefix.
if(SKEIN_INSTALLER)
  add_test(NAME windows_installer
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/installer.sh ${SKEIN_INSTALLER}
                   $<TARGET_FILE:skein-poke>)
else()
  add_test(NAME windows_installer COMMAND ${CMAKE_COMMAND} -E false)
  message(WARNING "makensis not found (apt-get install nsis): the installer test fails")
endif()
set_tests_properties(windows_installer PROPERTIES TIMEOUT 600
                                                   ENVIRONMENT "${SKEIN_PRODUCT_ENVIRONMENT}")
