# vandor_add_gauge_module(TARGET NAME SOURCES... ) builds a gauge module.
#
# Windows: a DLL named NAME.gau whose export directory carries that name and
# exactly the two data exports of gauge-modules.def; fully static (no runtime
# DLLs), without time stamps or auto image base, so that clean builds give the
# same bytes. Native: a shared object NAME.so exporting the same two records.
function(vandor_add_gauge_module target name)
  add_library(${target} MODULE ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}" PREFIX "")
  if(VANDOR_WINDOWS)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    file(WRITE ${def}.in "LIBRARY \"${name}.gau\"\nEXPORTS\n    Linkage DATA\n    ImportTable DATA\n")
    configure_file(${def}.in ${def} COPYONLY)
    set_target_properties(${target} PROPERTIES SUFFIX ".gau")
    target_sources(${target} PRIVATE ${def})
    target_link_options(${target} PRIVATE -static -s -Wl,--exclude-all-symbols
                        -Wl,--no-insert-timestamp -Wl,--disable-auto-image-base)
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so" CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()
