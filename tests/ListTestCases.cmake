# list_test_cases(VARIABLE MODULE FOLDER) sets VARIABLE to the ids of the test
# cases of FOLDER/MODULE.py (module.Class.method), as Python's unittest loader
# lists them at configure time (tests/e2e/list_cases.py). A module that cannot
# be loaded or lists no test fails the configure step.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(list_test_cases variable module folder)
  set(lister "${PROJECT_SOURCE_DIR}/tests/e2e/list_cases.py")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" -B "${lister}" "${module}"
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the test cases of ${folder}/${module}.py failed (${status}):\n${errors}")
  endif()
  string(REGEX MATCHALL "[^\n]+" cases "${listing}")
  if(NOT cases)
    message(FATAL_ERROR "${folder}/${module}.py lists no test cases")
  endif()
  set(${variable} "${cases}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${folder}/${module}.py" "${lister}")
endfunction()
