# Compiles SOURCE, which includes HEADER alone, with COMPILER and the FLAGS response file; the
# compiler's messages go to the build's output. The dependencies come first: the build's
# dependency file (STAMP.d), and the largest of the precompiled TIERS (in PCH_DIR) that the
# header includes anyway. Touches STAMP on success.
execute_process(COMMAND ${COMPILER} @${FLAGS} -M -MT ${STAMP} -MF ${STAMP}.d ${SOURCE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${HEADER} does not compile on its own")
endif()
file(READ ${STAMP}.d dependencies)
set(precompiled)
string(REPLACE "," ";" tiers "${TIERS}")
foreach(tier ${tiers})
  string(FIND "${dependencies}" "/${tier}" at)
  if(at GREATER -1)
    string(MAKE_C_IDENTIFIER ${tier} name)
    set(precompiled -include-pch ${PCH_DIR}/${name}.h.pch)
    break()
  endif()
endforeach()
execute_process(COMMAND ${COMPILER} @${FLAGS} ${precompiled} -fsyntax-only ${SOURCE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${HEADER} does not compile on its own")
endif()
file(TOUCH ${STAMP})
