# Runs one scenario: quillet-play NAME.play in a fresh folder of its own
# (which also holds the profile and the transaction control file), then
# compares standard output with NAME.out and, for a script that must fail,
# standard error and the exit status with NAME.err and 2.
# With QUILLET_UPDATE_SCENARIOS=1 in the environment the expected files are
# written from this run instead.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${SCRIPT} NAME_WE)
get_filename_component(folder ${SCRIPT} DIRECTORY)
file(COPY ${SCRIPT} DESTINATION ${WORK})
set(ENV{XDG_STATE_HOME} ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK})
# The locale: C.UTF-8 (the root collation, North American phone layouts),
# or the one a script names on a line of its own "# locale: sv_SE.UTF-8".
file(STRINGS ${SCRIPT} locale_line REGEX "^# locale: ")
set(locale C.UTF-8)
if(locale_line)
  string(REGEX REPLACE "^# locale: *([^ ]+).*" "\\1" locale "${locale_line}")
endif()
set(ENV{LC_ALL} ${locale})
execute_process(COMMAND ${PLAYER} ${name}.play
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(expected_status 0)
if(EXISTS ${folder}/${name}.err)
  set(expected_status 2)
endif()
if("$ENV{QUILLET_UPDATE_SCENARIOS}" STREQUAL "1")
  file(WRITE ${folder}/${name}.out "${out}")
  if(NOT status EQUAL 0)
    file(WRITE ${folder}/${name}.err "${err}")
  endif()
  return()
endif()

set(failed FALSE)
if(NOT status STREQUAL expected_status)
  message("exit status ${status}, expected ${expected_status}\n${err}")
  set(failed TRUE)
endif()
file(READ ${folder}/${name}.out want)
if(NOT out STREQUAL want)
  file(WRITE ${WORK}/actual.out "${out}")
  execute_process(COMMAND diff -u ${folder}/${name}.out ${WORK}/actual.out OUTPUT_VARIABLE d)
  message("standard output differs from ${name}.out:\n${d}")
  set(failed TRUE)
endif()
if(expected_status EQUAL 2)
  file(READ ${folder}/${name}.err want_err)
  if(NOT err STREQUAL want_err)
    message("standard error differs from ${name}.err:\nwanted: ${want_err}\ngot:    ${err}")
    set(failed TRUE)
  endif()
endif()
if(failed)
  message(FATAL_ERROR "scenario ${name} failed")
endif()
