# Every test's time limit, in seconds, decided here alone: the sanitizer build runs the same
# tests several times slower.
if(LEDGERWICK_SANITIZE)
  set(LEDGERWICK_TEST_TIMEOUT 900)
else()
  set(LEDGERWICK_TEST_TIMEOUT 300)
endif()

# test_home_environment(name out_var)
# HOME and the XDG folders of one test run, inside the build tree: each run has its own, so no
# two runs share a data folder and none touches the user's real one.
function(test_home_environment name out_var)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set(${out_var} "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;XDG_CONFIG_DIRS=${home}/etc-xdg" PARENT_SCOPE)
endfunction()

# add_unit_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS gui printing] [XVFB])
# One QtTest executable per unit or window, registered with ctest. Every test runs offscreen
# with HOME and the XDG folders inside the build tree, never the user's real ones, and with the
# CheckPDF test queue as its own default printer (LPDEST), whatever the machine's default is.
# XVFB: the test runs with the xcb platform on a virtual X server of its own instead
# (tests/support/run-under-xvfb.sh), and is skipped only where no X server can start.
function(add_unit_test)
  cmake_parse_arguments(T "XVFB" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  # The test's sources are checked for slots that QtTest would never run: building the test
  # fails on one.
  list(TRANSFORM T_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.slots-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${sources}" -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestSlots.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckTestSlots.cmake VERBATIM)
  add_executable(${T_NAME} ${T_SOURCES} ${stamp})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ledgerwick_test_support ${T_LIBS})
  set(platform offscreen)
  if(T_XVFB)
    set(platform xcb)
    add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-under-xvfb.sh
                                    $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  test_home_environment(${T_NAME} home_env)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LPDEST=CheckPDF;${home_env};LEDGERWICK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT ${LEDGERWICK_TEST_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # Tests that print share one CUPS queue, and some make it refuse jobs for a while: one at a
  # time.
  if("printing" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK checkpdf_queue)
  endif()
endfunction()

# add_test_variant(BASE test NAME name [ARGS arg ...] ENVIRONMENT VAR=value ...)
# Runs an existing unit test's program once more under another name, with the given arguments
# (a test function's name runs only that function), the base test's environment plus the given
# variables (the later value of a variable wins), and a home folder of its own.
function(add_test_variant)
  cmake_parse_arguments(T "" "BASE;NAME" "ARGS;ENVIRONMENT" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_BASE} ${T_ARGS})
  get_test_property(${T_BASE} ENVIRONMENT base_env)
  get_test_property(${T_BASE} LABELS base_labels)
  test_home_environment(${T_NAME} home_env)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${base_env};${home_env};${T_ENVIRONMENT}"
                       TIMEOUT ${LEDGERWICK_TEST_TIMEOUT})
  if(base_labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${base_labels}")
  endif()
endfunction()
