# Runs the game binary headless over one step script in a fresh data folder.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data ${OUT}/shots)
execute_process(
  COMMAND ${BIN} --headless --data-dir ${OUT}/data --script ${SCRIPT} --screenshots ${OUT}/shots
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "script ${SCRIPT} failed with status ${status}")
endif()
