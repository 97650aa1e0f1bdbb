# Run by the page-training step of a KORVEX_PGO build (see cmake/page_pgo.cmake): writes
# the training site, runs the instrumented page analysis over it and hands the profile of
# each page analysis source to korvex_core's compilation of it.
#
# Expects: PYTHON, SITE_SCRIPT, SITE_DIR, TRAINING, PARSER_DB, TRAINING_OBJECTS,
# CORE_OBJECTS, SOURCES (a list, relative to the objects' folders).

# The counts of an earlier run would add up with this one's.
foreach(source IN LISTS SOURCES)
  file(REMOVE "${TRAINING_OBJECTS}/${source}.gcda")
endforeach()

# The site's own address: its absolute links point into it, as a crawled site's do.
set(base http://training.invalid)
execute_process(COMMAND "${PYTHON}" "${SITE_SCRIPT}" "${SITE_DIR}" --base ${base} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Writing the training site failed (${result})")
endif()
execute_process(COMMAND "${TRAINING}" "${SITE_DIR}" ${base} "${PARSER_DB}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The page training run failed (${result})")
endif()

foreach(source IN LISTS SOURCES)
  set(profile "${TRAINING_OBJECTS}/${source}.gcda")
  if(NOT EXISTS "${profile}")
    message(FATAL_ERROR "The page training wrote no profile for ${source}")
  endif()
  get_filename_component(folder "${CORE_OBJECTS}/${source}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${profile}" "${CORE_OBJECTS}/${source}.gcda")
endforeach()
