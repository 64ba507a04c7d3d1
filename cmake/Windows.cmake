# Windows-only targets: the platform layer, the program and its Wine-run tests.

# The Win32 side of the ports, apart from the portable core that the native builds
# compile as it is here. The two need each other: the core calls the ports' system
# implementations (the code-page conversion, say), and they serve the core's
# interfaces; CMake repeats mutually dependent static libraries on the link line.
file(GLOB QV_WIN_SOURCES CONFIGURE_DEPENDS src/platform/win32/*.cpp src/settings/*_win.cpp)
add_library(qv_win32 STATIC ${QV_WIN_SOURCES})
target_link_libraries(qv_win32 PUBLIC qv_core)
target_link_libraries(qv_core PUBLIC qv_win32)

# WinINet, OLE and the shell are first needed after the window is up: bound on first
# call, their loading (and what they pull in) stays off the path to a visible window.
# Each .def names the functions we call.
find_program(QV_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
set(QV_DELAY_LIBS)
foreach(dll wininet ole32 oleaut32 shell32)
  set(def ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def)
  set(lib ${CMAKE_BINARY_DIR}/delayload/lib${dll}_delay.a)
  add_custom_command(
    OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload
    COMMAND ${QV_DLLTOOL} --input-def ${def} --output-delaylib ${lib}
    DEPENDS ${def}
    COMMENT "Delay-load library for ${dll}"
    VERBATIM)
  list(APPEND QV_DELAY_LIBS ${lib})
endforeach()
add_custom_target(qv_delay_libs DEPENDS ${QV_DELAY_LIBS})
add_dependencies(qv_win32 qv_delay_libs)
target_link_libraries(qv_win32 PUBLIC ${QV_DELAY_LIBS} uuid comctl32 user32 gdi32)

# Nothing of the MinGW runtime has to lie beside the executables.
set(QV_STATIC_LINK_OPTIONS -static -static-libgcc -static-libstdc++)

# Resources: the icons are drawn at build time, then windres compiles the script
# into an object that the program and the Windows-side tests both link.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QV_RES_DIR ${CMAKE_BINARY_DIR}/res)
set(QV_RES_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/ui/res)
set(QV_TRAY_ICON ${QV_RES_DIR}/tray_icon.ico)
set(QV_PROGRAM_ICON ${QV_RES_DIR}/quorvex.ico)
set(QV_RES_OBJECT ${QV_RES_DIR}/quorvex_res.o)
add_custom_command(
  OUTPUT ${QV_TRAY_ICON} ${QV_PROGRAM_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_RES_DIR}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${QV_TRAY_ICON} ${QV_PROGRAM_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_command(
  OUTPUT ${QV_RES_OBJECT}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${QV_RES_DIR} -I ${QV_RES_SOURCE_DIR}
          ${QV_RES_SOURCE_DIR}/quorvex.rc ${QV_RES_OBJECT}
  DEPENDS ${QV_RES_SOURCE_DIR}/quorvex.rc ${QV_RES_SOURCE_DIR}/quorvex.exe.manifest
          ${QV_TRAY_ICON} ${QV_PROGRAM_ICON}
  COMMENT "Compiling the resources"
  VERBATIM)
add_custom_target(qv_resources DEPENDS ${QV_RES_OBJECT})

# The main window apart from the entry point, so the Windows-side tests can build it.
file(GLOB QV_UI_WIN_SOURCES CONFIGURE_DEPENDS src/ui/*_win.cpp)
list(FILTER QV_UI_WIN_SOURCES EXCLUDE REGEX "/startup_win\\.cpp$")
add_library(qv_win_ui STATIC ${QV_UI_WIN_SOURCES})
target_link_libraries(qv_win_ui PUBLIC qv_win32)

add_executable(Quorvex WIN32 src/ui/startup_win.cpp ${QV_RES_OBJECT})
add_dependencies(Quorvex qv_resources)
target_link_libraries(Quorvex PRIVATE qv_win_ui)
target_link_options(Quorvex PRIVATE ${QV_STATIC_LINK_OPTIONS} -municode)
set_target_properties(Quorvex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# GoogleTest from Debian's sources, cross-built once for the Windows-side and the
# end-to-end tests; our warning flags are ours only.
get_directory_property(qv_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${qv_options}")

add_subdirectory(tests/windows)
add_subdirectory(bench/windows)
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/CMakeLists.txt)
  add_subdirectory(tests/e2e)
endif()
