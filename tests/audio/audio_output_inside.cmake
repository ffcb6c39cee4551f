# The audio output with the window onto its state that its tests and the played-clock probe use
# (audio_output_inside.h), in place of the audio library. Included by every folder that needs
# it; the first one defines it.
if(NOT TARGET audio_output_inside)
  add_library(audio_output_inside STATIC ${CMAKE_CURRENT_LIST_DIR}/audio_output_inside.cpp)
  target_include_directories(audio_output_inside PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(audio_output_inside PUBLIC audio_parts)
endif()
