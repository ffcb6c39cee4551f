# Adds every direct child folder of DIR that holds a CMakeLists.txt, in name order,
# so a new subsystem, tool or test folder joins the build without editing its parent.
function(add_subdirectories_with_lists dir)
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(child ${list} DIRECTORY)
    add_subdirectory(${dir}/${child})
  endforeach()
endfunction()
