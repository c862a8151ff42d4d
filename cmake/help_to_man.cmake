# Writes a manual page for a command-line program from its own --help and
# --version texts. Usage:
#   cmake -DPROGRAM=path -DOUT=page.1 -DDATE=YYYY-MM-DD -P help_to_man.cmake
# The first paragraph of the help text after the usage lines becomes the
# description; the whole text follows verbatim, so nothing is lost.

get_filename_component(name "${PROGRAM}" NAME)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc_help)
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc_help EQUAL 0 OR NOT rc_version EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} did not answer --help and --version")
endif()

# roff: a backslash is written \e, and a line may not start with a dot or an
# apostrophe (it would be read as a request).
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The summary for NAME: the first sentence of the first paragraph that is not a
# usage line, lower-cased at its start as manual pages have it.
string(REGEX REPLACE "\n\n.*" "" usage "${help}")
string(LENGTH "${usage}" usage_len)
string(SUBSTRING "${help}" ${usage_len} -1 rest)
string(STRIP "${rest}" rest)
string(REGEX REPLACE "\n\n.*" "" first_paragraph "${rest}")
string(REPLACE "\n" " " first_paragraph "${first_paragraph}")
string(REGEX REPLACE "[:.].*" "" summary "${first_paragraph}")
string(SUBSTRING "${summary}" 0 1 head)
string(SUBSTRING "${summary}" 1 -1 tail)
string(TOLOWER "${head}" head)
set(summary "${head}${tail}")

roff_escape("${help}" help_roff)
roff_escape("${summary}" summary_roff)
string(TOUPPER "${name}" title)
roff_escape("${title}" title_roff)
roff_escape("${name}" name_roff)
roff_escape("${version}" version_roff)

file(WRITE "${OUT}"
  ".TH ${title_roff} 1 \"${DATE}\" \"${version_roff}\" \"User Commands\"\n"
  ".SH NAME\n${name_roff} \\- ${summary_roff}\n"
  ".SH DESCRIPTION\n.nf\n${help_roff}.fi\n"
  ".SH SEE ALSO\n.BR tesmo (1)\n")
