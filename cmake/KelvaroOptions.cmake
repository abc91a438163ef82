# One INTERFACE target carries warnings, sanitizers and Qt defines for every target of ours.
add_library(kelvaro_options INTERFACE)
target_compile_options(kelvaro_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                 -Wold-style-cast -Wcast-align -Woverloaded-virtual)
if(KELVARO_WERROR)
    target_compile_options(kelvaro_options INTERFACE -Werror)
endif()
target_compile_definitions(kelvaro_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                     QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
                                                     QT_NO_KEYWORDS)
if(KELVARO_SANITIZE)
    target_compile_options(kelvaro_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(kelvaro_options INTERFACE -fsanitize=address,undefined)
endif()
