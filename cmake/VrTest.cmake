# vr_add_test(<name> LIBS <libs...> [LABELS <labels...>] [SOURCES <extra sources...>] [QML_ENGINE]
#             [TIMEOUT <seconds>] [COST <seconds>])
#
# Builds tests/<folder>/<name>.cpp into an executable and registers it with CTest. Each test gets
# its own HOME and XDG folders under the build tree, so nothing it writes touches the real user's
# files, and runs with the offscreen platform plugin and the project's fonts only (cmake/fonts.conf).
#
# In the sanitizer build LeakSanitizer checks every test except those that run a QML engine (label
# "gui", or QML_ENGINE): Qt Quick's scene graph and the engine keep textures, images and JavaScript
# heap to the end of the process, and through Qt's libraries, built without frame pointers, their
# stacks are too short to be told apart from a leak of ours.
function(vr_add_test name)
    cmake_parse_arguments(ARG "QML_ENGINE" "TIMEOUT;COST" "LIBS;LABELS;SOURCES" ${ARGN})
    add_executable(${name} ${name}.cpp ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        VR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    # Every wait of a test ends on its event within TestWaits::limitMs(), so these limits only stop
    # a hang: far beyond a suite's time on a busy machine (the sanitizers make the screen suites two
    # to three times slower; beside a second run of every suite and a build, the longest screen suites
    # took 15 minutes). Qt Test's function watchdog fires a minute before ctest's timeout, so
    # a hang ends with Qt Test's report of where it hung. In Qt 6.4 the watchdog can count several
    # rows and functions as one when its thread gets no time between them, so its limit must hold a
    # whole suite, not one row.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 1800)
    endif()
    if(VR_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
    endif()
    math(EXPR watchdog_ms "(${ARG_TIMEOUT} - 60) * 1000")
    # The project's waits and Qt Test's shorter defaults (see the header).
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/TestWaits.h)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set(leaks 1)
    if(ARG_QML_ENGINE OR "gui" IN_LIST ARG_LABELS)
        set(leaks 0)
    endif()
    # A fresh build folder has no record of earlier runs, and ctest starts tests in the order they are
    # declared, the long screen suites last: COST (about a suite's seconds) starts the long ones first, so
    # that the short ones fill the other jobs meanwhile instead of the long ones running on alone at the end.
    if(NOT ARG_COST)
        set(ARG_COST 0)
        if("gui" IN_LIST ARG_LABELS)
            set(ARG_COST 100)
        endif()
    endif()
    set_tests_properties(${name} PROPERTIES
        COST ${ARG_COST}
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${VR_FONTCONFIG_FILE};HOME=${home};XDG_DATA_HOME=${home}/.local/share;XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;TZ=UTC;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=${leaks};QTEST_FUNCTION_TIMEOUT=${watchdog_ms}")
    file(MAKE_DIRECTORY ${home}/.local/share ${home}/.config ${home}/.cache ${home}/run)
    # Qt warns about a runtime folder that others may read.
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
