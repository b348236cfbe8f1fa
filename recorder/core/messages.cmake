# recorder_messages: the messages between the recorder and the other programs;
# the handlers need no windows and are tested on their own.
add_library(recorder_messages STATIC
    core/messages.cpp
    core/messagesenders.cpp
)
target_link_libraries(recorder_messages PUBLIC recorder_core pellora_platform_bus
    pellora_platform_desktop)

# The wiring to the frame and the panel belongs with the recorder's windows,
# which are defined after this file is read.
cmake_language(DEFER CALL target_sources recorder_ui PRIVATE
    core/messagewiring.cpp)
