# Journey 2: the desktop program plays a new user to the world map on a fresh
# data folder, then continues that campaign on a second run; a run too short
# to get there says where it stopped.
#   cmake -DPROGRAM=<ambervault> -DWORK=<folder> -P DesktopRun.cmake

function(play expected_status expected_text)
  execute_process(COMMAND ${PROGRAM} --data ${WORK}/data ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "exit ${status}, wanted ${expected_status}, for ${ARGN}\n${out}\n${err}")
  endif()
  string(FIND "${out}" "${expected_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no \"${expected_text}\" in the summary of ${ARGN}:\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

play(0 "reached: WorldMapScene" --seconds 120)
string(FIND "${last_output}" "PrologueScene" prologue)
if(prologue EQUAL -1)
  message(FATAL_ERROR "a new game passes through the prologue:\n${last_output}")
endif()

# The second run continues the campaign: no prologue this time.
play(0 "reached: WorldMapScene" --seconds 120)
string(FIND "${last_output}" "PrologueScene" prologue)
if(NOT prologue EQUAL -1)
  message(FATAL_ERROR "the second run should continue, not start anew:\n${last_output}")
endif()

file(REMOVE_RECURSE ${WORK}/data)
play(1 "stopped at:" --seconds 3)
file(REMOVE_RECURSE ${WORK})
