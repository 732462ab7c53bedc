# JUCE comes from the system's package and is not vendored. Where it must be mended, the one module
# is copied into the build tree, the project's patch is applied to the copy, and the targets that
# JUCE's CMake support made for it are pointed at the copy. Every other module stays as installed.

find_program (ZORV_PATCH_PROGRAM patch)

if (NOT ZORV_PATCH_PROGRAM)
    message (FATAL_ERROR "The program \"patch\" is needed to mend JUCE's modules: install it (tools/install-deps.sh does).")
endif()

# zorv_patch_juce_module (<module> <patch file> <target>...)
#   Copies <module> from JUCE's module folder into the build tree, applies <patch file> to it and
#   points the sources of each <target> (one of JUCE's interface targets of that module) at the copy.
#   Stops the configuration when the patch does not apply, for example to another JUCE version.
function (zorv_patch_juce_module module patchFile)
    set (installed "${JUCE_MODULES_DIR}/${module}")
    set (copyRoot "${CMAKE_BINARY_DIR}/patched-juce")
    set (copy "${copyRoot}/${module}")
    set (stampFile "${copyRoot}/${module}.stamp")

    if (NOT IS_DIRECTORY "${installed}")
        message (FATAL_ERROR "JUCE's module ${module} is not in ${JUCE_MODULES_DIR}: ${patchFile} has nothing to mend.")
    endif()

    # The copy is made from every file of the installed module: a change to any of them, a file
    # added or removed, or a change to the patch makes it again. Otherwise it is kept as it is, so
    # that a new configuration rebuilds nothing built from it.
    file (GLOB_RECURSE installedFiles LIST_DIRECTORIES false RELATIVE "${installed}" "${installed}/*")
    list (SORT installedFiles)
    file (SHA256 "${patchFile}" patchHash)
    set (stamp "JUCE ${JUCE_VERSION}\nmodule ${installed}\npatch ${patchHash}\n")

    foreach (file IN LISTS installedFiles)
        file (SHA256 "${installed}/${file}" fileHash)
        string (APPEND stamp "${fileHash} ${file}\n")
    endforeach()

    # A build configures again by itself when one of these is newer than the last configuration.
    list (TRANSFORM installedFiles PREPEND "${installed}/" OUTPUT_VARIABLE installedPaths)
    set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}" ${installedPaths})

    set (oldStamp "")

    if (EXISTS "${stampFile}")
        file (READ "${stampFile}" oldStamp)
    endif()

    if (NOT oldStamp STREQUAL stamp OR NOT EXISTS "${copy}")
        if (NOT oldStamp STREQUAL "")
            message (STATUS "${module}: the installed module or ${patchFile} has changed; the patched copy is made again")
        endif()

        file (REMOVE_RECURSE "${copy}" "${stampFile}")
        file (COPY "${installed}" DESTINATION "${copyRoot}")

        foreach (step --dry-run "")
            execute_process (COMMAND "${ZORV_PATCH_PROGRAM}" -p1 --forward --batch --silent --fuzz=0 ${step} -i "${patchFile}"
                             WORKING_DIRECTORY "${copyRoot}"
                             RESULT_VARIABLE result
                             OUTPUT_VARIABLE output
                             ERROR_VARIABLE output)

            if (NOT result EQUAL 0)
                file (REMOVE_RECURSE "${copy}")
                message (FATAL_ERROR "The project's patch ${patchFile} does not apply to ${installed} "
                                     "(JUCE ${JUCE_VERSION}); it was made for the module ${module} of JUCE 7.0.5 and "
                                     "must be made again for the one installed.\n${output}")
            endif()
        endforeach()

        file (WRITE "${stampFile}" "${stamp}")
    endif()

    foreach (target IN LISTS ARGN)
        get_target_property (sources ${target} INTERFACE_SOURCES)
        set (pointedSources "")
        set (numPointed 0)

        foreach (source IN LISTS sources)
            string (FIND "${source}" "${installed}/" at)

            if (at EQUAL 0)
                string (REPLACE "${installed}/" "${copy}/" source "${source}")
                math (EXPR numPointed "${numPointed} + 1")

                set_property (GLOBAL APPEND PROPERTY ZORV_PATCHED_JUCE_SOURCES "${source}|${stampFile}")
            endif()

            list (APPEND pointedSources "${source}")
        endforeach()

        if (numPointed EQUAL 0)
            message (FATAL_ERROR "JUCE's target ${target} builds nothing from ${installed}: the patched copy would not be used.")
        endif()

        set_property (TARGET ${target} PROPERTY INTERFACE_SOURCES "${pointedSources}")
    endforeach()

    get_property (deferred GLOBAL PROPERTY ZORV_PATCHED_JUCE_DEFERRED)

    if (NOT deferred)
        set_property (GLOBAL PROPERTY ZORV_PATCHED_JUCE_DEFERRED TRUE)
        cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zorv_patched_juce_sources_depend_on_stamps)
    endif()
endfunction()

# The copy keeps the installed files' times (GCC's #pragma once takes a copied header for the
# installed one only when both have the same time), and these may be older than what was built
# from the last copy: a new copy is built again by the stamp that it writes. Source properties
# belong to a directory, and an interface source is compiled in the directory of each target that
# links it, so the dependency is set in every directory, once they are all known.
function (zorv_patched_juce_sources_depend_on_stamps)
    set (directories "${CMAKE_SOURCE_DIR}")
    set (next "${CMAKE_SOURCE_DIR}")

    while (NOT "${next}" STREQUAL "")
        list (POP_FRONT next directory)
        get_property (subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list (APPEND directories ${subdirectories})
        list (APPEND next ${subdirectories})
    endwhile()

    get_property (pairs GLOBAL PROPERTY ZORV_PATCHED_JUCE_SOURCES)

    foreach (pair IN LISTS pairs)
        string (REPLACE "|" ";" pair "${pair}")
        list (GET pair 0 source)
        list (GET pair 1 stampFile)
        set_property (SOURCE "${source}" DIRECTORY ${directories} APPEND PROPERTY OBJECT_DEPENDS "${stampFile}")
    endforeach()
endfunction()
