# Copies into a Windows program folder the DLLs its programs and plug-ins
# import, and theirs in turn, from the given folders; Windows' own DLLs stay
# the system's. Run at install time:
#
#   cmake -DFOLDER=dir -DOBJDUMP=x86_64-w64-mingw32-objdump
#         "-DSEARCH=dir1;dir2" "-DMUST_SHIP=regex" -P deploy_windows_dlls.cmake
#
# Windows compares DLL names without regard to case, the build machine's file
# system does not: names are matched in lower case. An imported DLL whose name
# matches MUST_SHIP (Qt's, the compiler's run time) and that none of the
# folders holds fails the deployment: the folder would not start.

cmake_minimum_required(VERSION 3.25)

foreach(var FOLDER OBJDUMP SEARCH MUST_SHIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "deploy_windows_dlls: ${var} not given")
  endif()
endforeach()

# Every DLL of the search folders, by lower-case name.
set(_known "")
foreach(dir IN LISTS SEARCH)
  file(GLOB _dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
  foreach(dll IN LISTS _dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" lower)
    if(NOT DEFINED _path_${lower})
      set(_path_${lower} "${dll}")
      list(APPEND _known "${lower}")
    endif()
  endforeach()
endforeach()

function(imports_of file out)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deploy_windows_dlls: ${OBJDUMP} -p ${file} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _pending LIST_DIRECTORIES false "${FOLDER}/*.exe" "${FOLDER}/*.dll")
set(_shipped "")
while(_pending)
  list(POP_FRONT _pending file)
  imports_of("${file}" names)
  foreach(name IN LISTS names)
    if(name IN_LIST _shipped)
      continue()
    endif()
    if(name IN_LIST _known)
      get_filename_component(real "${_path_${name}}" NAME)
      file(COPY_FILE "${_path_${name}}" "${FOLDER}/${real}")
      message(STATUS "Shipping: ${real} (imported by ${file})")
      list(APPEND _shipped "${name}")
      list(APPEND _pending "${FOLDER}/${real}")
    elseif(name MATCHES "${MUST_SHIP}")
      message(FATAL_ERROR "deploy_windows_dlls: ${file} imports ${name}, found in none of ${SEARCH}")
    endif()
  endforeach()
endwhile()
