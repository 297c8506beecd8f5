# add_unit_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS gui printing])
# One QtTest executable per unit or window, registered with ctest. Every test runs offscreen
# with HOME and the XDG folders inside the build tree, never the user's real ones.
function(add_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ledgerwick_test_support ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;XDG_CONFIG_DIRS=${home}/etc-xdg;LEDGERWICK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # Tests that print share one CUPS queue and read back its newest file: one at a time.
  if("printing" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK checkpdf_queue)
  endif()
endfunction()

# add_test_variant(BASE test NAME name ENVIRONMENT VAR=value ...)
# Runs an existing unit test's program once more under another name, with the base test's
# environment plus the given variables (the later value of a variable wins).
function(add_test_variant)
  cmake_parse_arguments(T "" "BASE;NAME" "ENVIRONMENT" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_BASE})
  get_test_property(${T_BASE} ENVIRONMENT base_env)
  get_test_property(${T_BASE} LABELS base_labels)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${base_env};${T_ENVIRONMENT}" TIMEOUT 300)
  if(base_labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${base_labels}")
  endif()
endfunction()
