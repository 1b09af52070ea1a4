# Compiles the locales the tests use (a decimal-comma locale and C.UTF-8)
# into OUT with LOCALEDEF.
file(MAKE_DIRECTORY ${OUT})
foreach(spec "de_DE;de_DE.UTF-8" "C;C.UTF-8")
  list(GET spec 0 source)
  list(GET spec 1 name)
  if(NOT EXISTS ${OUT}/${name}/LC_NUMERIC)
    execute_process(COMMAND ${LOCALEDEF} -i ${source} -f UTF-8 ${OUT}/${name}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT EXISTS ${OUT}/${name}/LC_NUMERIC)
      message(FATAL_ERROR "localedef ${source} failed (${rc}): ${err}")
    endif()
  endif()
endforeach()
