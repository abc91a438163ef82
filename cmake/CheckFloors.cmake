# Fails when a source includes a header from a floor above its own (or from a sibling it must not
# know). Run by the build before anything compiles: cmake -DROOT=<source dir> -DSTAMP=<file> -P.
#
# Each row: a folder, "|", then the folders (comma-separated) its files may include besides
# their own. Folders not
# listed (tests, benchmarks, fuzz targets) are not checked.
cmake_minimum_required(VERSION 3.25)

set(FLOORS
    "platform/base|"
    "platform/text|"
    "platform/os|platform/base"
    "platform/net|platform/base"
    "platform/update|platform/base"
    "platform/networkplugin|platform/base,platform/net"
    "platform/ui|platform/base,platform/net,platform/text"
    "platform/webengine|platform/base,platform/ui"
    "shell|platform/base,platform/os,platform/net,platform/text,platform/ui,platform/update"
    "scans|platform/base,platform/os,platform/net,platform/text,platform/ui,shell"
    "reporting|platform/base,platform/os,platform/net,platform/text,platform/ui,shell"
    "app|platform/base,platform/os,platform/net,platform/text,platform/ui,platform/update,shell,scans,reporting"
    "tools/appcastfetch|platform/update"
    "tools/opencldevices|"
    "tools/picturegen|")

set(errors "")
foreach(row IN LISTS FLOORS)
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} folder)
    math(EXPR rest "${bar} + 1")
    string(SUBSTRING "${row}" ${rest} -1 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
    file(GLOB_RECURSE sources "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
            get_filename_component(dir "${header}" DIRECTORY)
            if(dir STREQUAL "" OR dir STREQUAL folder)
                continue()
            endif()
            set(ok FALSE)
            foreach(below IN LISTS allowed)
                if(dir STREQUAL below)
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok)
                file(RELATIVE_PATH where "${ROOT}" "${source}")
                string(APPEND errors "  ${where}: #include \"${header}\" (${folder} may include only: ${allowed})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(errors)
    message(FATAL_ERROR "Includes that run up a floor:\n${errors}")
endif()
file(TOUCH "${STAMP}")
