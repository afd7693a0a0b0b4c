# CTest cases for a GoogleTest executable, one per test suite: the suite's
# tests run in one process, started once instead of once per test (a test
# executable under the sanitizers takes a quarter of a second to start, and
# the suite has thousands of tests).  A suite of more than GROUP_SIZE tests
# is split into numbered parts of at most that many, so that `ctest -j` can
# spread a long suite over several processes.
#
# gpr_add_test_groups(TARGET LABEL) lists the executable's tests when ctest
# starts (after the build, as gtest_discover_tests' PRE_TEST mode does) and
# adds the cases then.  `ctest -R Suite` runs one suite; one test alone is
# `bin/<executable> --gtest_filter=Suite.Test`.

if(CMAKE_SCRIPT_MODE_FILE)
  # Run by ctest: EXE, OUT, LABEL, GROUP_SIZE and TIMEOUT are set.
  execute_process(COMMAND "${EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE listed
                  TIMEOUT 120)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${listed}):\n${listing}${listing_err}")
  endif()
  # Square brackets and semicolons in parameter notes would upset CMake's
  # lists; the notes follow '#' and are not part of a test's name.
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^Running main\\(\\)" OR line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^ ")
      string(STRIP "${line}" test)
      if(test MATCHES "^DISABLED_")
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND tests_${key} "${suite}.${test}")
    else()
      string(REGEX REPLACE "\\.$" "" suite "${line}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(LENGTH tests_${key} count)
    if(count EQUAL 0)
      continue()
    endif()
    if(count LESS_EQUAL GROUP_SIZE)
      set(groups "${suite}|${suite}.*")
    else()
      math(EXPR parts "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
      set(groups "")
      foreach(part RANGE 1 ${parts})
        math(EXPR first "(${part} - 1) * ${count} / ${parts}")
        math(EXPR last "${part} * ${count} / ${parts} - 1")
        set(filter "")
        foreach(i RANGE ${first} ${last})
          list(GET tests_${key} ${i} name)
          string(APPEND filter ":${name}")
        endforeach()
        string(SUBSTRING "${filter}" 1 -1 filter)
        list(APPEND groups "${suite}/part${part}|${filter}")
      endforeach()
    endif()
    foreach(group IN LISTS groups)
      string(REPLACE "|" ";" group "${group}")
      list(GET group 0 name)
      list(GET group 1 filter)
      string(APPEND script "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=])\n"
                           "set_tests_properties([=[${name}]=] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT})\n")
    endforeach()
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

set(GPR_TEST_GROUP_SIZE 40 CACHE STRING "Most tests of one suite run in one ctest case")
set(GPR_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(gpr_add_test_groups target label)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [=[$<TARGET_FILE:${target}>]=])
  if(NOT EXISTS [=[${list_file}]=] OR [=[$<TARGET_FILE:${target}>]=] IS_NEWER_THAN [=[${list_file}]=])
    execute_process(COMMAND [=[${CMAKE_COMMAND}]=] -DEXE=$<TARGET_FILE:${target}> [=[-DOUT=${list_file}]=]
                            -DLABEL=${label} -DGROUP_SIZE=${GPR_TEST_GROUP_SIZE} -DTIMEOUT=1800
                            -P [=[${GPR_TEST_GROUPS_SCRIPT}]=] RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
      add_test(${target}_NOT_LISTED ${target}_NOT_LISTED)
      return()
    endif()
  endif()
  include([=[${list_file}]=])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
