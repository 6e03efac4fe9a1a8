# Header-only libraries of the build machine, offered to the plugin's builds (native and MinGW).
# A header-only library of the build machine is the same for every target, but the build
# machine's include directory holds its C library too, which must not stand in for MinGW's: offer
# only the library's own directory (the one that holds `header`; or `header` alone when it stands
# in the include directory itself), through a directory of its own,
# <generated>/<name>-include, returned in `variable`. `found` caches where the header was found.
function(brimmaloch_build_machine_headers variable name header found package)
    find_path(${found} ${header} PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
              NO_DEFAULT_PATH)
    if(NOT ${found})
        message(FATAL_ERROR "${header} not found (Debian: apt-get install ${package})")
    endif()
    get_filename_component(library_dir ${header} DIRECTORY)
    set(only ${BRIMMALOCH_GENERATED_DIR}/${name}-include)
    file(MAKE_DIRECTORY ${only})
    if(library_dir)
        file(CREATE_LINK ${${found}}/${library_dir} ${only}/${library_dir} SYMBOLIC)
    else()
        # A library that is one header in the include directory itself: that header alone.
        file(CREATE_LINK ${${found}}/${header} ${only}/${header} SYMBOLIC)
    endif()
    set(${variable} ${only} PARENT_SCOPE)
endfunction()
