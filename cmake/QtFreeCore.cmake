# The core (the grid and its reader, the pictures, the document, the command-line tool) builds
# without Qt: no Qt include folder is on its compile line, so a Qt header that creeps into it
# fails the build. geoview_require_qt_free(TARGET...) makes sure that no Qt target reaches them
# through what they link, which would bring Qt's folders back.

# Every target that `target` links, directly or through others, into `out`.
function(geoview_link_closure target out)
    set(seen ${${out}})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
        if(NOT link OR link IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${link})
        if(TARGET ${link})
            geoview_link_closure(${link} seen)
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(geoview_require_qt_free)
    foreach(target IN LISTS ARGN)
        set(closure)
        geoview_link_closure(${target} closure)
        foreach(link IN LISTS closure)
            if(link MATCHES "^Qt[0-9]*::")
                message(FATAL_ERROR "${target} must build without Qt, but links ${link}")
            endif()
        endforeach()
    endforeach()
endfunction()
