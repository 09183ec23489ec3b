# Fails when a source under FOLDER includes a header under one of the folders in FORBIDDEN
# (a ;-list such as "manager/;station/"). Run with cmake -P; the layers of the programs are
# kept by it where a target's own links cannot keep them.
file(GLOB_RECURSE sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    foreach(folder IN LISTS FORBIDDEN)
      if(line MATCHES "[\"<]${folder}")
        string(APPEND found "\n  ${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes across layers:${found}")
endif()
