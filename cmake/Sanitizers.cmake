# -DKANDELO_SANITIZE=thread or -DKANDELO_SANITIZE=address,undefined builds every target of the
# project with those sanitizers, for scripts/sanitize.sh. The two cannot be combined: ThreadSanitizer
# and AddressSanitizer each claim the whole address space.
set(KANDELO_SANITIZE "" CACHE STRING "Sanitizers to build with: thread, or address,undefined (empty: none)")
set_property(CACHE KANDELO_SANITIZE PROPERTY STRINGS "" "thread" "address,undefined")

set(kandelo_known_sanitizers "thread" "address,undefined")
if(KANDELO_SANITIZE STREQUAL "")
    return()
endif()
if(NOT KANDELO_SANITIZE IN_LIST kandelo_known_sanitizers)
    message(FATAL_ERROR "KANDELO_SANITIZE=${KANDELO_SANITIZE} is not a sanitizer set this build knows: "
                        "use -DKANDELO_SANITIZE=thread or -DKANDELO_SANITIZE=address,undefined, "
                        "or leave it empty for a build without sanitizers.")
endif()

# Frame pointers and debug information, so that every report names the functions and lines.
add_compile_options(-fsanitize=${KANDELO_SANITIZE} -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=${KANDELO_SANITIZE})
if(KANDELO_SANITIZE STREQUAL "address,undefined")
    # Undefined behaviour fails the test that meets it, even when run without UBSAN_OPTIONS.
    add_compile_options(-fno-sanitize-recover=undefined)
endif()
if(KANDELO_SANITIZE STREQUAL "thread")
    # Every program and test starts its children past ThreadSanitizer's clone, and keeps loaded the
    # libraries thread.supp leaves out (see the files).
    add_library(kandelo_vfork_clone OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/VforkClone.cpp
                                           ${PROJECT_SOURCE_DIR}/tests/sanitizers/KeepIgnoredLibraries.cpp)
    target_link_libraries(kandelo_vfork_clone PUBLIC ${CMAKE_DL_LIBS})
    link_libraries(kandelo_vfork_clone)
endif()
