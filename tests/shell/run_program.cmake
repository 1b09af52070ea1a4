# Runs the program with a fresh preferences file path (and folders of its
# own for the profile and the user's data) and checks that it started, quit
# by itself and wrote the file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefs "${WORK}/Dravelin Preferences.dat")
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${WORK}/config XDG_DATA_HOME=${WORK}/data
                        ${PROGRAM} --quit-after-start -pref ${prefs}
                RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program ended with ${rc}")
endif()
if(NOT EXISTS ${prefs})
  message(FATAL_ERROR "no preferences file was written at ${prefs}")
endif()
file(SIZE ${prefs} size)
message(STATUS "preferences written: ${size} bytes")
