# The Windows build (./dev windows, cross-compiled with mingw-w64; see
# packaging/windows/). The window program is built for the window
# subsystem and has no console: started from a terminal, its apply would
# print nothing and the terminal would not wait for it. Batch use gets a
# console program built from the same sources, tolvex-mod-tool-cli.exe,
# which the tests of the apply command run. packaging/windows/pack-zip packs
# both with the DLLs they need.

set_target_properties(tolvex-mod-tool PROPERTIES WIN32_EXECUTABLE ON)

add_executable(tolvex-mod-tool-cli app/main.cpp app/apply_command.cpp)
target_link_libraries(tolvex-mod-tool-cli PRIVATE tolvex_ui)
target_compile_definitions(tolvex-mod-tool-cli PRIVATE TOLVEX_VERSION="${PROJECT_VERSION}")
set(TOLVEX_CONSOLE_PROGRAM tolvex-mod-tool-cli)

# The icon of both programs, made from the program's SVG drawing
# (packaging/windows/make-ico, with rsvg-convert). Named IDI_ICON1, it is
# also the icon that Qt gives the windows.
enable_language(RC)
set(_ico "${PROJECT_BINARY_DIR}/tolvex-mod-tool.ico")
set(_svg "${PROJECT_SOURCE_DIR}/packaging/tolvex-mod-tool.svg")
add_custom_command(OUTPUT "${_ico}"
  COMMAND "${PROJECT_SOURCE_DIR}/packaging/windows/make-ico" "${_svg}" "${_ico}"
  DEPENDS "${_svg}" "${PROJECT_SOURCE_DIR}/packaging/windows/make-ico" VERBATIM)
set(_rc "${PROJECT_BINARY_DIR}/tolvex-mod-tool.rc")
file(WRITE "${_rc}" "IDI_ICON1 ICON \"${_ico}\"\n")
set_source_files_properties("${_rc}" PROPERTIES OBJECT_DEPENDS "${_ico}")
target_sources(tolvex-mod-tool PRIVATE "${_rc}")
target_sources(tolvex-mod-tool-cli PRIVATE "${_rc}")

# The version names the zip.
file(WRITE "${PROJECT_BINARY_DIR}/version.txt" "${PROJECT_VERSION}\n")
