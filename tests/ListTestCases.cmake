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

# add_unittest_cases(VARIABLE GROUP MODULE FOLDER) adds one CTest test,
# GROUP.<case id>, for each test case of FOLDER/MODULE.py, which unittest runs
# in FOLDER, and sets VARIABLE to the tests' names, for the caller to give
# them their properties. A test that skips itself is reported by CTest as not
# run, not as passed; -v puts its reason in the test's output.
function(add_unittest_cases variable group module folder)
  list_test_cases(cases "${module}" "${folder}")
  set(tests "")
  foreach(case IN LISTS cases)
    if(NOT case MATCHES "^${module}\\.[A-Za-z0-9_]+\\.test[A-Za-z0-9_]*$")
      message(FATAL_ERROR "${folder}/${module}.py lists a test case CTest cannot name: '${case}'")
    endif()
    add_test(NAME "${group}.${case}"
             COMMAND Python3::Interpreter -m unittest -v "${case}"
             WORKING_DIRECTORY "${folder}")
    list(APPEND tests "${group}.${case}")
  endforeach()
  set(${variable} "${tests}" PARENT_SCOPE)
endfunction()
