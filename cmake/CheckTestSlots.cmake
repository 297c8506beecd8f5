# cmake -DSOURCES="a.cpp;b.cpp" -DSTAMP=file -P CheckTestSlots.cmake
# Fails when a test program has a function "X_data()" without a test "X()". QtTest takes every
# slot whose name ends in "_data" for the data of the test of the same name without it, so such a
# slot runs as nothing: neither as a test nor as anybody's data.
set(failed FALSE)
foreach(source IN LISTS SOURCES)
  file(READ "${source}" text)
  string(REGEX MATCHALL "void[ \t\r\n]+[A-Za-z0-9_]+_data[ \t]*\\([ \t]*\\)" data_functions
         "${text}")
  foreach(function IN LISTS data_functions)
    string(REGEX REPLACE "^void[ \t\r\n]+([A-Za-z0-9_]+)_data.*$" "\\1" test "${function}")
    if(NOT text MATCHES "void[ \t\r\n]+${test}[ \t]*\\([ \t]*\\)")
      message("${source}: ${test}_data() has no test ${test}(), so QtTest never runs it")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "Rename the test slots above: a name ending in _data is a test's data.")
endif()
file(TOUCH "${STAMP}")
