# The floors: what the sources of each folder may include besides their own folder's headers,
# lowest floor first. Each row: a folder, "|", then the folders (comma-separated) it may include.
# Folders not listed (tests, benchmarks, fuzz targets) are not checked. cmake/CheckFloors.cmake
# reads this list; the build checks the listed folders and makes their targets wait for the check.
set(KELVARO_FLOORS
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

# kelvaro_check_floors(): runs cmake/CheckFloors.cmake whenever a source of a listed folder
# changes, and makes every target defined in a listed folder wait for it, so an upward include
# fails the build before anything compiles. Call it after the listed folders have been added.
function(kelvaro_check_floors)
    set(globs "")
    set(targets "")
    foreach(row IN LISTS KELVARO_FLOORS)
        string(REGEX REPLACE "\\|.*$" "" folder "${row}")
        list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        get_property(defined DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND targets ${defined})
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
    set(stamp ${CMAKE_BINARY_DIR}/floors.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckFloors.cmake
        DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckFloors.cmake
                ${PROJECT_SOURCE_DIR}/cmake/Floors.cmake
        COMMENT "Checking that no include runs up a floor"
        VERBATIM)
    add_custom_target(kelvaro_floors ALL DEPENDS ${stamp})
    foreach(target IN LISTS targets)
        add_dependencies(${target} kelvaro_floors)
    endforeach()
endfunction()
