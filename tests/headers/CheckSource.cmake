# Checks that SOURCE builds without the precompiled header its target is compiled with: what
# that header supplies to a file that does not include it itself is hidden from a clang build
# and missing in a build without it (GCC, -DZV_PRECOMPILED_HEADERS=OFF).
# First the file's own includes, with COMPILER, the FLAGS response file and the target's
# TARGET_FLAGS (one argument a line); they become the build's dependency file (STAMP.d). When
# they take in every header of PRECOMPILED (real header paths, ending the paths of the
# dependencies), the precompiled header adds nothing and the file is done. Otherwise it is
# compiled, syntax only, over the largest of the precompiled TIERS ("+"-separated, each
# NAME=HEADER,HEADER, largest first; NAME.h.pch in PCH_DIR) whose headers it includes
# anyway. Touches STAMP on success.
file(STRINGS ${TARGET_FLAGS} target_flags)
execute_process(COMMAND ${COMPILER} @${FLAGS} ${target_flags} -M -MT ${STAMP} -MF ${STAMP}.d ${SOURCE}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${SOURCE} does not compile without the precompiled headers")
endif()
file(READ ${STAMP}.d dependencies)
# "|"-separated, with one at each end, so that "/NAME|" finds a path that ends in NAME.
string(REGEX REPLACE "[ \t\r\n\\\\]+" "|" dependencies "|${dependencies}|")

# Whether every header of a ","-separated list is among the dependencies.
function(includes_all headers result)
  string(REPLACE "," ";" headers "${headers}")
  foreach(header ${headers})
    string(FIND "${dependencies}" "/${header}|" at)
    if(at EQUAL -1)
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

includes_all("${PRECOMPILED}" complete)
if(NOT complete)
  set(precompiled)
  string(REPLACE "+" ";" tiers "${TIERS}")
  foreach(tier ${tiers})
    string(REPLACE "=" ";" tier "${tier}")
    list(GET tier 0 name)
    list(GET tier 1 headers)
    includes_all("${headers}" usable)
    if(usable)
      set(precompiled -include-pch ${PCH_DIR}/${name}.h.pch)
      break()
    endif()
  endforeach()
  execute_process(COMMAND ${COMPILER} @${FLAGS} ${target_flags} ${precompiled} -fsyntax-only ${SOURCE}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${SOURCE} does not compile without the precompiled headers")
  endif()
endif()
file(TOUCH ${STAMP})
