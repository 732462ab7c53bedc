# Configures a small project that patches a copy of an installed JUCE module, as the project's
# build does, and changes that module as a package update would. Run with cmake -P:
#   -DSOURCE_DIR=<project root> -DMODULES_DIR=<JUCE's module folder> -DWORK_DIR=<scratch folder>
#   -DMODULE=<module> -DPATCH=<patch file> -DPATCHED_FILE=<file the patch changes, in the module>

set (modules "${WORK_DIR}/modules")
set (project "${WORK_DIR}/project")
set (build "${WORK_DIR}/build")
set (copy "${build}/patched-juce/${MODULE}")

file (REMOVE_RECURSE "${WORK_DIR}")
file (MAKE_DIRECTORY "${modules}" "${project}")
file (COPY "${MODULES_DIR}/${MODULE}" DESTINATION "${modules}")

# JUCE's target of the module, pointed at the patched copy by the function under test.
file (WRITE "${project}/CMakeLists.txt" "
cmake_minimum_required (VERSION 3.22)
project (PatchedJuceModule LANGUAGES NONE)
set (JUCE_MODULES_DIR \"${modules}\")
set (JUCE_VERSION 7.0.5)
add_library (module INTERFACE)
set_property (TARGET module PROPERTY INTERFACE_SOURCES \"${modules}/${MODULE}/${PATCHED_FILE}\")
include (\"${SOURCE_DIR}/cmake/PatchedJuce.cmake\")
zorv_patch_juce_module (${MODULE} \"${PATCH}\" module)
get_target_property (sources module INTERFACE_SOURCES)
file (WRITE \"${WORK_DIR}/sources\" \"\${sources}\")
")

function (configure expectedResult)
    execute_process (COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${build}"
                     RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

    if ((expectedResult EQUAL 0 AND NOT result EQUAL 0) OR (NOT expectedResult EQUAL 0 AND result EQUAL 0))
        message (FATAL_ERROR "configure ended with ${result}:\n${output}")
    endif()

    set (output "${output}" PARENT_SCOPE)
endfunction()

# expect (<what is wrong otherwise> <condition>...)
function (expect what)
    if (NOT (${ARGN}))
        message (FATAL_ERROR "${what}")
    endif()
endfunction()

function (copyTimes outVar)
    file (GLOB_RECURSE files "${copy}/*")
    set (times "")

    foreach (file IN LISTS files)
        file (TIMESTAMP "${file}" time "%s")
        list (APPEND times "${file}@${time}")
    endforeach()

    set (${outVar} "${times}" PARENT_SCOPE)
endfunction()

# The first configuration makes the patched copy and points the target at it.
configure (0)
file (READ "${copy}/${PATCHED_FILE}" patched)
file (READ "${modules}/${MODULE}/${PATCHED_FILE}" installed)
expect ("the copy is not patched" NOT patched STREQUAL installed)
file (READ "${WORK_DIR}/sources" sources)
expect ("the target builds ${sources}, not the copy" sources STREQUAL "${copy}/${PATCHED_FILE}")

# A configuration with nothing changed leaves every file of the copy as it was.
copyTimes (timesBefore)
execute_process (COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
configure (0)
copyTimes (timesAfter)
expect ("a configuration with nothing changed made the copy again" timesBefore STREQUAL timesAfter)

# A line added to any installed file of the module makes the copy again, with that line and patched,
# and so does the build, which configures again by itself.
foreach (changed "${PATCHED_FILE}" "juce_audio_plugin_client.h")
    file (APPEND "${modules}/${MODULE}/${changed}" "// a line of the package's own\r\n")
    execute_process (COMMAND "${CMAKE_COMMAND}" --build "${build}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    expect ("the build did not configure again:\n${output}" result EQUAL 0)
    expect ("the build did not make the copy again after ${changed} changed:\n${output}" output MATCHES "made again")

    file (READ "${copy}/${changed}" copied)
    expect ("the copy of ${changed} is the old one" copied MATCHES "a line of the package's own")
    file (READ "${copy}/${PATCHED_FILE}" patchedAgain)
    file (READ "${modules}/${MODULE}/${PATCHED_FILE}" installedAgain)
    expect ("the copy made again is not patched" NOT patchedAgain STREQUAL installedAgain)
endforeach()

# A file added to the module is copied too.
file (WRITE "${modules}/${MODULE}/added.h" "// added\n")
configure (0)
expect ("a file added to the module is not in the copy" EXISTS "${copy}/added.h")

# A module that the patch no longer fits stops the configuration and says why.
file (READ "${modules}/${MODULE}/${PATCHED_FILE}" text)
string (REPLACE "void setJucePrivateStateInformation" "void setPrivateState" text "${text}")
file (WRITE "${modules}/${MODULE}/${PATCHED_FILE}" "${text}")
configure (1)
# CMake wraps the lines of an error's text by their length, so the words may stand on two lines.
expect ("configure stopped without saying why:\n${output}" output MATCHES "does[ \t\r\n]+not[ \t\r\n]+apply[ \t\r\n]+to")
expect ("a copy that the patch does not fit was kept" NOT EXISTS "${copy}")


# A copy made again from files older than what was built from the last one is built again, in every
# directory whose targets build it: a package may install older file times. A small module of two
# sources, built in the top directory and in another; the patch changes a header of one, and the
# package a header of the other.
set (small "${WORK_DIR}/small")
set (smallBuild "${small}/build")
file (WRITE "${small}/modules/small_module/small.cpp" "#include \"extra.h\"\nint value();\nint main() { return value() + EXTRA; }\n")
file (WRITE "${small}/modules/small_module/extra.h" "#define EXTRA 0\n")
file (WRITE "${small}/modules/small_module/value.cpp" "#include \"value.h\"\nint value() { return VALUE; }\n")
file (WRITE "${small}/modules/small_module/value.h" "#define VALUE 1\n")
file (WRITE "${small}/value.patch" "--- a/small_module/value.h\n+++ b/small_module/value.h\n@@ -1 +1 @@\n-#define VALUE 1\n+#define VALUE 2\n")
file (WRITE "${small}/project/CMakeLists.txt" "
cmake_minimum_required (VERSION 3.22)
project (PatchedJuceModuleRebuilt LANGUAGES CXX)
set (JUCE_MODULES_DIR \"${small}/modules\")
set (JUCE_VERSION 7.0.5)
add_library (small_module INTERFACE)
set_property (TARGET small_module PROPERTY INTERFACE_SOURCES \"${small}/modules/small_module/small.cpp;${small}/modules/small_module/value.cpp\")
include (\"${SOURCE_DIR}/cmake/PatchedJuce.cmake\")
zorv_patch_juce_module (small_module \"${small}/value.patch\" small_module)
add_executable (top)
target_link_libraries (top PRIVATE small_module)
add_subdirectory (inner)
")
file (WRITE "${small}/project/inner/CMakeLists.txt" "add_executable (inner)\ntarget_link_libraries (inner PRIVATE small_module)\n")

function (buildAndRun expectedValue)
    execute_process (COMMAND "${CMAKE_COMMAND}" -S "${small}/project" -B "${smallBuild}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    expect ("the small module's project did not configure:\n${output}" result EQUAL 0)
    execute_process (COMMAND "${CMAKE_COMMAND}" --build "${smallBuild}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    expect ("the small module's project did not build:\n${output}" result EQUAL 0)

    foreach (program "${smallBuild}/top" "${smallBuild}/inner/inner")
        execute_process (COMMAND "${program}" RESULT_VARIABLE value)
        expect ("${program} gives ${value}, not ${expectedValue}: it was not built from the copy made last" value EQUAL expectedValue)
    endforeach()
endfunction()

buildAndRun (2)
execute_process (COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
file (WRITE "${small}/modules/small_module/extra.h" "#define EXTRA 10\n")
file (GLOB smallFiles "${small}/modules/small_module/*")
execute_process (COMMAND touch -d "2001-01-01 00:00:00" ${smallFiles})
buildAndRun (12)

file (REMOVE_RECURSE "${WORK_DIR}")
