# The layers' include rules (HACKING.md), checked against what the compiler read for every
# object of the program: included by the top CMakeLists.txt once every target of the program
# is known. The check runs when an object changes and makes its stamp only when every object
# keeps to its layer, so a broken rule fails every build until it is mended.
if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    message(STATUS "The layer check reads ninja's record of includes: it runs in Ninja builds")
    return()
endif()

# The wx headers that wxBase's own headers reach, compiled as the logic is: the only wx headers
# the logic may reach.
set(wx_base_headers
    wx/arrstr.h wx/buffer.h wx/confbase.h wx/config.h wx/datetime.h wx/defs.h wx/dir.h
    wx/file.h wx/fileconf.h wx/filefn.h wx/filename.h wx/init.h wx/intl.h wx/log.h
    wx/mstream.h wx/sstream.h wx/stream.h wx/strconv.h wx/string.h wx/tokenzr.h wx/txtstrm.h
    wx/uri.h wx/utils.h wx/wfstream.h)
list(TRANSFORM wx_base_headers REPLACE "(.+)" "#include <\\1>\n" OUTPUT_VARIABLE wx_base_lines)
string(JOIN "" wx_base_text ${wx_base_lines})
set(wx_base_reference ${CMAKE_BINARY_DIR}/layers/WxBaseHeaders.cpp)
file(CONFIGURE OUTPUT ${wx_base_reference} CONTENT "${wx_base_text}")
add_library(tabrino_wxbase_headers OBJECT ${wx_base_reference})
target_link_libraries(tabrino_wxbase_headers PRIVATE tabrino_wxbase)
target_compile_definitions(tabrino_wxbase_headers PRIVATE wxUSE_GUI=0 wxNO_IMPLICIT_WXSTRING_ENCODING)

add_executable(tabrino_check_layers ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/LayerRules.cpp)

set(layer_targets tabrino_handoff tabrino_logic tabrino_ui tabrino_webkit tabrino_fake tabrino
                  tabrino-browser tabrino_wxbase_headers)
set(layer_objects)
foreach(target IN LISTS layer_targets)
    list(APPEND layer_objects $<TARGET_OBJECTS:${target}>)
endforeach()
string(JOIN "," gtk_files ${TABRINO_GTK_FILES})
set(layer_stamp ${CMAKE_BINARY_DIR}/layers/checked)
add_custom_command(OUTPUT ${layer_stamp}
    COMMAND tabrino_check_layers --source ${CMAKE_SOURCE_DIR} --binary ${CMAKE_BINARY_DIR}
            --ninja ${CMAKE_MAKE_PROGRAM} --stamp ${layer_stamp} --gtk ${gtk_files}
    DEPENDS tabrino_check_layers ${layer_objects}
    COMMENT "Checking what each layer includes"
    VERBATIM)
add_custom_target(check_layers ALL DEPENDS ${layer_stamp})
