# Writes the add-on from its configured TEMPLATE into OUTPUT, with each trait's range as
# EXPORTER states it: the add-on then states none of its own.
execute_process(COMMAND ${EXPORTER} --print-trait-ranges OUTPUT_VARIABLE ranges
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${EXPORTER} --print-trait-ranges failed: ${failed}")
endif()
file(READ ${TEMPLATE} text)
string(REPLACE "@ZELKRIN_TRAIT_RANGES@" "${ranges}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
