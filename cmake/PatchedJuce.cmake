# JUCE comes from the system's package and is not vendored. Where it must be mended, the one module
# is copied into the build tree, the project's patch is applied to the copy, and the targets that
# JUCE's CMake support made for it are pointed at the copy. Every other module stays as installed.

find_program (ZORV_PATCH_PROGRAM patch)

if (NOT ZORV_PATCH_PROGRAM)
    message (FATAL_ERROR "The program \"patch\" is needed to mend JUCE's VST3 wrapper: install it (tools/install-deps.sh does).")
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

    set_property (DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}")

    # The copy is made again only when JUCE or the patch has changed, so that a new configuration
    # does not rebuild what is built from it.
    file (SHA256 "${patchFile}" patchHash)
    set (stamp "${JUCE_VERSION} ${installed} ${patchHash}")
    set (oldStamp "")

    if (EXISTS "${stampFile}")
        file (READ "${stampFile}" oldStamp)
    endif()

    if (NOT oldStamp STREQUAL stamp OR NOT EXISTS "${copy}")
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
                                     "(JUCE ${JUCE_VERSION}); it was made for the wrapper of JUCE 7.0.5 and must be made "
                                     "again for the one installed.\n${output}")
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
            endif()

            list (APPEND pointedSources "${source}")
        endforeach()

        if (numPointed EQUAL 0)
            message (FATAL_ERROR "JUCE's target ${target} builds nothing from ${installed}: the patched copy would not be used.")
        endif()

        set_property (TARGET ${target} PROPERTY INTERFACE_SOURCES "${pointedSources}")
    endforeach()
endfunction()
