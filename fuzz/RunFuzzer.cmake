# Runs a libFuzzer binary for a short while: cmake -DFUZZER=... -DSEEDS=dir -DCORPUS=dir
# -DOPTIONS="-max_total_time=N;..." -P RunFuzzer.cmake. New inputs go to CORPUS, emptied first,
# so that the committed seeds stay as they are and every run starts alike.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
execute_process(COMMAND ${FUZZER} ${CORPUS} ${SEEDS} ${OPTIONS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input that failed is in the working directory")
endif()
