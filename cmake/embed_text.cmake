# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<qualified::name> -P embed_text.cmake
# Writes a C++ source that defines `extern const std::string_view SYMBOL` holding the file's text.
file(READ ${INPUT} text)
string(REGEX MATCH "^(.*)::([^:]+)$" _ ${SYMBOL})
set(ns ${CMAKE_MATCH_1})
set(name ${CMAKE_MATCH_2})
set(content "#include <string_view>\nnamespace ${ns} {\nextern const std::string_view ${name};\nconst std::string_view ${name} = R\"embedded(${text})embedded\";\n}  // namespace ${ns}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
