# Run by cpack on the staged tree before the package is made
# (CPACK_PRE_BUILD_SCRIPTS), for Debian's rules on a package's files:
# - the programs lose their symbols and the .comment and .note sections;
# - a link into the same top-level folder is relative (the program folder's
#   links to /usr/bin/ffmpeg and /usr/bin/dvdauthor).
cmake_policy(VERSION 3.25)

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}/usr")
    message(FATAL_ERROR "no staged tree in ${stage}")
endif()
find_program(strip_program strip REQUIRED)

file(GLOB_RECURSE entries LIST_DIRECTORIES false "${stage}/*")
foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
        file(READ_SYMLINK "${entry}" target)
        file(RELATIVE_PATH installed "${stage}" "${entry}")
        string(REGEX MATCH "^/[^/]+/" target_top "${target}")
        string(REGEX MATCH "^[^/]+/" entry_top "${installed}")
        if(target_top AND target_top STREQUAL "/${entry_top}")
            get_filename_component(folder "/${installed}" DIRECTORY)
            file(RELATIVE_PATH relative "${folder}" "${target}")
            file(REMOVE "${entry}")
            file(CREATE_LINK "${relative}" "${entry}" SYMBOLIC)
        endif()
        continue()
    endif()
    file(READ "${entry}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${strip_program}" --remove-section=.comment
                                --remove-section=.note "${entry}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "strip failed on ${entry}")
        endif()
    endif()
endforeach()

# The explained exceptions to lintian's checks.
file(MAKE_DIRECTORY "${stage}/usr/share/lintian/overrides")
file(COPY_FILE "${CPACK_PELLORA_PACKAGING_FOLDER}/lintian-overrides"
     "${stage}/usr/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
