# Writes the table of command names kovara-dump prints from src/wire/Commands.h, so each
# name stays written once. Run as: cmake -DINPUT=Commands.h -DOUTPUT=CommandNames.cpp -P this
file(STRINGS ${INPUT} lines)  # each line one item, its ';' escaped
set(side "Side::Both")
set(container "NO_SUB")
set(rows "")
foreach(line IN LISTS lines)
  if(line MATCHES "^namespace toClient {")
    set(side "Side::ToClient")
  elseif(line MATCHES "^namespace toServer {")
    set(side "Side::ToServer")
  elseif(line MATCHES "^} +// namespace to(Client|Server)")
    set(side "Side::Both")
  elseif(line MATCHES "^namespace notMap {")
    set(container "-28")
  elseif(line MATCHES "^namespace notLogin {")
    set(container "-29")
  elseif(line MATCHES "^namespace subCommand {")
    set(container "-30")
  elseif(line MATCHES "^} +// namespace (notMap|notLogin|subCommand)")
    set(container "NO_SUB")
  elseif(line MATCHES "^inline constexpr int8_t ([A-Z0-9_]+) = (-?[0-9]+)")
    if(container STREQUAL "NO_SUB")
      string(APPEND rows "    {${side}, ${CMAKE_MATCH_2}, NO_SUB, \"${CMAKE_MATCH_1}\"},\n")
    else()
      string(APPEND rows "    {${side}, ${container}, ${CMAKE_MATCH_2}, \"${CMAKE_MATCH_1}\"},\n")
    endif()
  endif()
endforeach()
if(rows STREQUAL "")
  message(FATAL_ERROR "no command names found in ${INPUT}")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from src/wire/Commands.h by tools/dump/CommandNames.cmake.
#include \"CommandNames.h\"

namespace kvo::dump {

const std::vector<CommandName>& commandNames() {
  static const std::vector<CommandName> names = {
${rows}  };
  return names;
}

}  // namespace kvo::dump
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
