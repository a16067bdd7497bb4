# panelhost.exe's drawing: cairo, pixman, libpng, zlib, freetype, fontconfig
# and expat, cross-built as static libraries by scripts/build-windows-deps
# into VANDOR_MINGW_DEPS, linked into the exe (it needs no DLL beside it).
#
# Fonts: cairo resolves every family through fontconfig, as natively;
# panelhost.exe points fontconfig at fonts/fonts.conf beside it (see
# prepare_fonts in host/cli/machine.h), which names the DejaVu files of that
# folder and nothing of the machine's. The build lays that folder out in
# bin/fonts and installs it beside the exe.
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

set(VANDOR_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu font files panelhost.exe ships")
set(windows_font_files ${VANDOR_FONT_DIR}/DejaVuSans.ttf ${VANDOR_FONT_DIR}/DejaVuSerif.ttf
                       ${VANDOR_FONT_DIR}/DejaVuSansMono.ttf)
foreach(file ${windows_font_files})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "panelhost.exe ships ${file}, which is missing (fonts-dejavu-core; scripts/bootstrap)")
  endif()
endforeach()
set(windows_fonts_conf ${PROJECT_SOURCE_DIR}/cmake/panelhost-fonts.conf)
set(windows_fonts_out ${CMAKE_BINARY_DIR}/bin/fonts)
add_custom_command(OUTPUT ${windows_fonts_out}/fonts.conf
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_fonts_out}
                   COMMAND ${CMAKE_COMMAND} -E copy ${windows_font_files} ${windows_fonts_out}
                   COMMAND ${CMAKE_COMMAND} -E copy ${windows_fonts_conf} ${windows_fonts_out}/fonts.conf
                   DEPENDS ${windows_fonts_conf} ${windows_font_files} VERBATIM)
add_custom_target(panelhost_fonts ALL DEPENDS ${windows_fonts_out}/fonts.conf)
install(FILES ${windows_fonts_conf} DESTINATION fonts RENAME fonts.conf)
install(FILES ${windows_font_files} DESTINATION fonts)
# The fonts' licence goes with them.
set(VANDOR_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright CACHE FILEPATH "The DejaVu fonts' licence")
if(EXISTS ${VANDOR_FONT_LICENCE})
  install(FILES ${VANDOR_FONT_LICENCE} DESTINATION fonts RENAME DejaVu-LICENCE.txt)
endif()
