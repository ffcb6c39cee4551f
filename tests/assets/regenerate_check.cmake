# Runs imagegen on each picture source into OUT_DIR and compares the result with the committed
# file. Arguments: IMAGEGEN, ASSET_DIR, OUT_DIR, and EMULATOR (empty unless cross-compiled).
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(kind font logo badge)
  set(made ${OUT_DIR}/${kind}.bmp)
  execute_process(
    COMMAND ${EMULATOR} ${IMAGEGEN} ${kind} ${ASSET_DIR}/${kind}/${kind}.txt ${made}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "imagegen ${kind} failed with status ${status}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${made} ${ASSET_DIR}/${kind}/${kind}.bmp
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${kind}.bmp is out of date: build the regenerate-pictures target")
  endif()
endforeach()
