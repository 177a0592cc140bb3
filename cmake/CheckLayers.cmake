# Fails the build, naming the rule, when a file includes from a layer it may not use.
# SOURCE_DIR: the source tree; LISTS: a file that sets LOGIC_SOURCES, HANDOFF_SOURCES and
# GTK_FILES (the files that may use the toolkit under wx).
cmake_minimum_required(VERSION 3.25)
include(${LISTS})

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(violations "")

# The header named by every include line of a file.
function(included_headers file result)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${include_line}")
    set(headers "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "${include_line}.*" "\\1" header "${line}")
        list(APPEND headers "${header}")
    endforeach()
    set(${result} "${headers}" PARENT_SCOPE)
endfunction()

function(violation file header rule)
    set(violations "${violations}\n  ${file} includes ${header}: ${rule}" PARENT_SCOPE)
endfunction()

# A layer's files: its sources and the headers beside them, relative to the source tree.
function(layer_files sources result)
    set(files "")
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
        if(relative MATCHES "^(\\.\\./|build)")
            continue()
        endif()
        list(APPEND files ${relative})
        string(REGEX REPLACE "\\.cpp$" ".h" header ${relative})
        if(NOT header STREQUAL relative AND EXISTS ${SOURCE_DIR}/${header})
            list(APPEND files ${header})
        endif()
    endforeach()
    set(${result} "${files}" PARENT_SCOPE)
endfunction()

# What wxBase holds of the wx headers the logic may include.
set(wx_base_headers
    wx/arrstr.h wx/buffer.h wx/confbase.h wx/config.h wx/datetime.h wx/defs.h wx/dir.h
    wx/file.h wx/fileconf.h wx/filefn.h wx/filename.h wx/init.h wx/intl.h wx/log.h
    wx/mstream.h wx/sstream.h wx/stream.h wx/strconv.h wx/string.h wx/tokenzr.h wx/txtstrm.h
    wx/uri.h wx/utils.h wx/wfstream.h)

file(GLOB_RECURSE all RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.cc)
foreach(file IN LISTS all)
    # Tests, benchmarks and build tools may reach into any layer.
    if(file MATCHES "^(build[^/]*|tests|bench|res/tools)/")
        continue()
    endif()
    included_headers(${file} headers)
    foreach(header IN LISTS headers)
        if(header MATCHES "^(webkit2?|webkitgtk|JavaScriptCore|jsc|libsoup)/"
           AND NOT file MATCHES "^browser/webkit/")
            violation(${file} ${header} "only browser/webkit/ may include WebKit")
        elseif(header MATCHES "^(gtk|gdk|gio|glib|atk|X11)/|^glib(-object)?\\.h$"
               AND NOT file MATCHES "^browser/webkit/" AND NOT file IN_LIST GTK_FILES)
            violation(${file} ${header}
                "only the files HACKING.md lists may use the toolkit under wx (GTK, GDK, ATK, GLib, X11)")
        elseif(header MATCHES "^(frame|app)/" AND file MATCHES "^pages/")
            violation(${file} ${header}
                "pages/ reaches its window only through pages/PageHost.h, never frame/ or app/")
        elseif(header MATCHES "^browser/(webkit|fake)/"
               AND NOT file MATCHES "^browser/(webkit|fake)/|^app/TabrinoApp.cpp$")
            violation(${file} ${header}
                "the engines are reached only through browser/BrowserControl.h")
        endif()
    endforeach()
endforeach()

layer_files("${LOGIC_SOURCES}" logic_files)
foreach(file IN LISTS logic_files)
    included_headers(${file} headers)
    foreach(header IN LISTS headers)
        if(header MATCHES "^wx/" AND NOT header IN_LIST wx_base_headers)
            violation(${file} ${header} "tabrino_logic uses wxBase only, no wx GUI header")
        elseif(header MATCHES "^(kit|pages|favorites/.*Ui|favorites/.*Dlg)")
            violation(${file} ${header} "tabrino_logic includes nothing of the user interface")
        endif()
    endforeach()
endforeach()

layer_files("${HANDOFF_SOURCES}" handoff_files)
foreach(file IN LISTS handoff_files)
    included_headers(${file} headers)
    foreach(header IN LISTS headers)
        if(header MATCHES "^wx/")
            violation(${file} ${header} "tabrino_handoff is C++ and POSIX only, no wx")
        endif()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Layer rule broken:${violations}")
endif()
