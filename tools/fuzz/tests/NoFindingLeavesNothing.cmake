# Runs the driver with --save for a moment over inputs that make no finding
# and checks that its folder stays empty: the input under way is kept there
# only while the run goes on. Called by ctest with DRIVER, TARGET, SEED and
# WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${DRIVER}" "${TARGET}" --seconds 1 --save "${WORK}" "${SEED}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run ended with status ${status}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "mutated inputs")
  message(FATAL_ERROR "the run mutated nothing:\n${out}")
endif()
file(GLOB left "${WORK}/*")
if(left)
  message(FATAL_ERROR "the run left files in its --save folder: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
