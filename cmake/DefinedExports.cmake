# Narrows export_list to the functions that splitter/ defines, since the linker refuses a name that it cannot find.

file(GLOB_RECURSE splitter_sources ${PROJECT_SOURCE_DIR}/splitter/*.cpp)
set(defined mpegDemuxGetAPIExt)
foreach(source IN LISTS splitter_sources)
    file(READ ${source} text)
    string(REGEX MATCHALL "mpegDemux[A-Za-z]+\\(" names "${text}")
    list(TRANSFORM names REPLACE "\\(" "")
    list(APPEND defined ${names})
endforeach()
list(JOIN defined "|" defined)

file(STRINGS ${export_list} lines REGEX "^EXPORTS|^ +(${defined})[ =]")
list(JOIN lines "\n" lines)
set(export_list ${PROJECT_BINARY_DIR}/exports.def)
file(CONFIGURE OUTPUT ${export_list} CONTENT "${lines}\n" @ONLY)
