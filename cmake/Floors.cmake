# kelvaro_check_floors(targets...): runs cmake/CheckFloors.cmake whenever a checked source
# changes, and makes the named targets wait for it, so an upward include fails the build before
# anything compiles.
function(kelvaro_check_floors)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.h
        ${PROJECT_SOURCE_DIR}/shell/*.cpp ${PROJECT_SOURCE_DIR}/shell/*.h
        ${PROJECT_SOURCE_DIR}/scans/*.cpp ${PROJECT_SOURCE_DIR}/scans/*.h
        ${PROJECT_SOURCE_DIR}/reporting/*.cpp ${PROJECT_SOURCE_DIR}/reporting/*.h
        ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
        ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.h)
    set(stamp ${CMAKE_BINARY_DIR}/floors.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckFloors.cmake
        DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckFloors.cmake
        COMMENT "Checking that no include runs up a floor"
        VERBATIM)
    add_custom_target(kelvaro_floors ALL DEPENDS ${stamp})
    foreach(target IN LISTS ARGN)
        add_dependencies(${target} kelvaro_floors)
    endforeach()
endfunction()
