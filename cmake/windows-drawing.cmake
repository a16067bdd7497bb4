# panelhost.exe's drawing: cairo, pixman, libpng, zlib, freetype, fontconfig
# and expat, cross-built as static libraries by scripts/build-windows-deps
# into VANDOR_MINGW_DEPS, linked into the exe (it needs no DLL beside it).
#
# Fonts: cairo resolves every family through the bench's own fontconfig
# configuration, as natively (host/draw/fonts.h): fonts/ beside the exe.
find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} ${VANDOR_MINGW_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
pkg_check_modules(WINDOWS_DRAWING REQUIRED cairo libpng)
if(NOT EXISTS ${VANDOR_MINGW_DEPS}/.pins)
  message(FATAL_ERROR "${VANDOR_MINGW_DEPS} is not a finished build of scripts/build-windows-deps")
endif()
add_library(windows_drawing INTERFACE)
target_include_directories(windows_drawing SYSTEM INTERFACE ${WINDOWS_DRAWING_STATIC_INCLUDE_DIRS})
# Static cairo: its functions are not imported from a DLL.
target_compile_definitions(windows_drawing INTERFACE CAIRO_WIN32_STATIC_BUILD)
# cairo's build fortifies its copies (__memcpy_chk): MinGW keeps those in libssp.
target_link_libraries(windows_drawing INTERFACE ${WINDOWS_DRAWING_STATIC_LDFLAGS} ssp)

# The bench's own fonts (host/draw/fonts.h): resources/fonts, laid out in
# bin/fonts beside the exe and installed beside it.
set(windows_font_files ${PROJECT_SOURCE_DIR}/resources/fonts/fonts.conf ${PROJECT_SOURCE_DIR}/resources/fonts/DejaVuSans.ttf
                       ${PROJECT_SOURCE_DIR}/resources/fonts/DejaVu-LICENSE)
set(windows_fonts_out ${CMAKE_BINARY_DIR}/bin/fonts)
add_custom_command(OUTPUT ${windows_fonts_out}/fonts.conf
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_fonts_out}
                   COMMAND ${CMAKE_COMMAND} -E copy ${windows_font_files} ${windows_fonts_out}
                   DEPENDS ${windows_font_files} VERBATIM)
add_custom_target(panelhost_fonts ALL DEPENDS ${windows_fonts_out}/fonts.conf)
install(FILES ${windows_font_files} DESTINATION fonts)
