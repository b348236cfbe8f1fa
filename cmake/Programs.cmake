# Copies a shipped file into the program folder at build time, keeping its bytes.
function(pellora_ship_file source destination_name)
    set(out ${PROGRAM_FOLDER}/${destination_name})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${out}
        DEPENDS ${source}
        COMMENT "Shipping ${destination_name}")
    string(MAKE_C_IDENTIFIER "ship_${destination_name}" target)
    add_custom_target(${target} ALL DEPENDS ${out})
    pellora_shipped(${destination_name})
endfunction()

# Notes an entry the build puts into the program folder (a file, a symbolic
# link, or an empty folder), by its path in the folder, so that it is
# installed with the programs (cmake/Install.cmake).
function(pellora_shipped)
    set_property(GLOBAL APPEND PROPERTY PELLORA_SHIPPED ${ARGN})
endfunction()
