# Windows-only targets: the platform layer, the program and its Wine-run tests.
file(GLOB QV_WIN_SOURCES CONFIGURE_DEPENDS src/platform/win32/*.cpp)
if(QV_WIN_SOURCES)
  target_sources(qv_core PRIVATE ${QV_WIN_SOURCES})
endif()
