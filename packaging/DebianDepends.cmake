# Read by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE).
#
# Depends: the libraries the programs are linked with, with the versions
# dpkg-shlibdeps asks for, and every other package of the run-time list
# (scripts/packages-run.txt): the programs the recorder starts (ffmpeg,
# dvdauthor), the GStreamer plug-ins and the libraries it loads, which no
# linker entry shows. A package named by both appears once, with its version.

cmake_policy(VERSION 3.25)

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

if(NOT CPACK_PACKAGE_VERSION STREQUAL CPACK_PELLORA_CHANGELOG_VERSION)
    message(FATAL_ERROR "packaging/changelog's newest entry is ${CPACK_PELLORA_CHANGELOG_VERSION}, "
                        "the project is ${CPACK_PACKAGE_VERSION}: add the release to the changelog")
endif()

# The programs of the program folder.
file(GLOB entries LIST_DIRECTORIES false "${CPACK_PELLORA_PROGRAM_FOLDER}/*")
set(programs)
foreach(entry IN LISTS entries)
    if(NOT IS_SYMLINK "${entry}")
        file(READ "${entry}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            list(APPEND programs "${entry}")
        endif()
    endif()
endforeach()
if(NOT programs)
    message(FATAL_ERROR "no program in ${CPACK_PELLORA_PROGRAM_FOLDER}: build first")
endif()

# dpkg-shlibdeps wants a debian/control beside it.
find_program(dpkg_shlibdeps dpkg-shlibdeps REQUIRED)
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${dpkg_shlibdeps}" -O ${programs}
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE shlibs ERROR_VARIABLE shlibs_errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT shlibs MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${result}): ${shlibs_errors}")
endif()
string(REPLACE ", " ";" depends "${CMAKE_MATCH_1}")

set(named)
foreach(relation IN LISTS depends)
    string(REGEX REPLACE "[ (].*" "" name "${relation}")
    list(APPEND named ${name})
endforeach()
file(STRINGS "${CPACK_PELLORA_RUN_LIST}" run_list REGEX "^[a-z0-9]")
foreach(line IN LISTS run_list)
    string(STRIP "${line}" name)
    if(NOT name IN_LIST named)
        list(APPEND depends ${name})
        list(APPEND named ${name})
    endif()
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
