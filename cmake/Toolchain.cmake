# Compiler and linker settings for everything in this project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Blends, triangulation and the NaN rules depend on exact rounding: no contraction, no fast-math.
# -fPIC lets a host put the static libraries into a shared one.
add_compile_options(-fsigned-char -ffp-contract=off -fPIC -fno-semantic-interposition)

# Options and styles are aggregates whose omitted fields take their defaults on purpose.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(ORVEX_WERROR)
    add_compile_options(-Werror)
endif()

if(ORVEX_SANITIZE)
    add_compile_options(-fsanitize=${ORVEX_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${ORVEX_SANITIZE})
endif()
if(ORVEX_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # asio fences its handlers, which GCC warns of. Its locks order them too, and those are seen.
    add_compile_options(-Wno-tsan)
endif()

find_program(CCACHE ccache)
if(CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # These settings let checkouts share one cache, precompiled headers included.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()
