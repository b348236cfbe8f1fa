# `cmake --install build --prefix P`: the program folder as the build makes
# it (every program and every shipped file, folder and link), a command that
# starts the launcher, a desktop entry and the launcher's icon:
#
#   P/lib/pellora-video-capture/     the program folder
#   P/bin/pellora-video-capture      link to the launcher PLQ
#   P/bin/{PLQ,PelloraVideo,schedule,Brisco,tembas}   links to the programs
#   P/share/applications/pellora-video-capture.desktop
#   P/share/icons/hicolor/{scalable,32x32}/apps/pellora-video-capture.{svg,png}
#
# The filters are registered in the program folder's HKEY_LOCAL_MACHINE.reg
# at install time; the programs write only to the user's folders at run time,
# and the installed tree can be read-only. Included at the end of the top-level CMakeLists.txt,
# when every program and shipped entry is known.

set(PELLORA_INSTALL_PROGRAM_FOLDER "lib/pellora-video-capture" CACHE STRING
    "Program folder of an installation, relative to the prefix")
set(pellora_desktop_sources ${CMAKE_SOURCE_DIR}/recorder/resources/desktop)

# The programs: every executable built into the program folder (the tests,
# benches and tools are built elsewhere).
function(pellora_collect_programs directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    set(found)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(own_folder ${target} RUNTIME_OUTPUT_DIRECTORY)
        if(type STREQUAL "EXECUTABLE" AND own_folder STREQUAL PROGRAM_FOLDER)
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        pellora_collect_programs(${child} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
pellora_collect_programs(${CMAKE_SOURCE_DIR} pellora_programs)

install(TARGETS ${pellora_programs} RUNTIME DESTINATION ${PELLORA_INSTALL_PROGRAM_FOLDER})

# The shipped entries, taken from the built program folder as they are at
# install time: files keep their permissions, links stay links, folders are
# made empty (what programs left in them while the build was used is theirs).
get_property(pellora_shipped_entries GLOBAL PROPERTY PELLORA_SHIPPED)
foreach(entry ${pellora_shipped_entries})
    get_filename_component(subfolder "${entry}" DIRECTORY)
    install(CODE "
        set(pellora_built \"${PROGRAM_FOLDER}/${entry}\")
        set(pellora_folder \"\${CMAKE_INSTALL_PREFIX}/${PELLORA_INSTALL_PROGRAM_FOLDER}\")
        if(IS_DIRECTORY \"\${pellora_built}\" AND NOT IS_SYMLINK \"\${pellora_built}\")
            message(STATUS \"Installing: \$ENV{DESTDIR}\${pellora_folder}/${entry}\")
            file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${pellora_folder}/${entry}\")
        else()
            file(INSTALL \"\${pellora_built}\" DESTINATION \"\${pellora_folder}/${subfolder}\"
                USE_SOURCE_PERMISSIONS)
        endif()")
endforeach()

# The installation registers the program's filters for its final folder, as
# an installer does, so that no start writes into the program folder.
install(CODE "
    set(pellora_folder \"\${CMAKE_INSTALL_PREFIX}/${PELLORA_INSTALL_PROGRAM_FOLDER}\")
    message(STATUS \"Registering the filters: \$ENV{DESTDIR}\${pellora_folder}/HKEY_LOCAL_MACHINE.reg\")
    execute_process(COMMAND \"\$ENV{DESTDIR}\${pellora_folder}/registerw\" \"\${pellora_folder}\"
        RESULT_VARIABLE pellora_registered)
    if(NOT pellora_registered EQUAL 0)
        message(FATAL_ERROR \"registerw failed: \${pellora_registered}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pellora_folder}/HKEY_LOCAL_MACHINE.reg\")")

# The launcher as a command, and the five programs by their own names.
foreach(pair "pellora-video-capture=PLQ" "PLQ=PLQ" "PelloraVideo=PelloraVideo" "schedule=schedule"
        "Brisco=Brisco" "tembas=tembas")
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 command)
    list(GET parts 1 program)
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(CREATE_LINK \"../${PELLORA_INSTALL_PROGRAM_FOLDER}/${program}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\" SYMBOLIC)
        message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/${command}\")")
endforeach()

# The desktop entry names the launcher by its installed path (the prefix
# given to `cmake --install`, without DESTDIR).
install(CODE "
    set(PELLORA_INSTALLED_PROGRAM_FOLDER
        \"\${CMAKE_INSTALL_PREFIX}/${PELLORA_INSTALL_PROGRAM_FOLDER}\")
    set(pellora_entry \"share/applications/pellora-video-capture.desktop\")
    configure_file(\"${pellora_desktop_sources}/pellora-video-capture.desktop.in\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${pellora_entry}\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${pellora_entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/\${pellora_entry}\")")

install(FILES ${pellora_desktop_sources}/pellora-video-capture.svg
    DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/recorder/resources/pellora.png
    DESTINATION share/icons/hicolor/32x32/apps RENAME pellora-video-capture.png)
