# panelhost.exe's lint and vars print what the native bench prints (every
# case of bench_commands.py, byte for byte); with the drawing libraries its
# panel and render draw the native reference images within their
# tolerances. Both join the one Wine session (fixture `wine`).
if(VANDOR_MINGW_DIR)
  set(bench_commands ${VANDOR_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/bench_commands.py)
  add_test(NAME wine_lint_vars
           COMMAND ${wine_session} ${CMAKE_BINARY_DIR} ${bench_commands} text ${bin} ${VANDOR_MINGW_DIR}/bin)
  set_tests_properties(wine_lint_vars PROPERTIES FIXTURES_REQUIRED wine)
  load_cache(${VANDOR_MINGW_DIR} READ_WITH_PREFIX mingw_ VANDOR_MINGW_DEPS)
  if(mingw_VANDOR_MINGW_DEPS)
    add_test(NAME wine_pictures
             COMMAND ${wine_session} ${CMAKE_BINARY_DIR} ${bench_commands} images ${bin} ${VANDOR_MINGW_DIR}/bin
                     --compare $<TARGET_FILE:image_compare> --out ${CMAKE_BINARY_DIR}/wine-images)
    set_tests_properties(wine_pictures PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endif()
