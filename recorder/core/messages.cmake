# recorder_messages: the messages between the recorder and the other programs;
# the handlers need no windows and are tested on their own.
add_library(recorder_messages STATIC
    core/messages.cpp
    core/messagesenders.cpp
)
target_link_libraries(recorder_messages PUBLIC recorder_core pellora_platform_bus
    pellora_platform_desktop pellora_platform_capture)
