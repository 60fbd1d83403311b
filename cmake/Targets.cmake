# How libraries and programs are declared.

# orvex_sources(<variable> <root> FOLDERS <folder>... [EXCEPT <folder>...])
# Finds the sources below some folders of <root>.
function(orvex_sources variable root)
    cmake_parse_arguments(ARG "" "" "FOLDERS;EXCEPT" ${ARGN})
    list(TRANSFORM ARG_FOLDERS REPLACE ".+" "${root}/\\0/*.cpp")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${root} ${ARG_FOLDERS})
    foreach(folder IN LISTS ARG_EXCEPT)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    list(TRANSFORM sources PREPEND ${root}/)
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# orvex_precompiled_header(<target> <header>...)
# A target that only compiles some headers, once, for others to reuse.
function(orvex_precompiled_header target)
    file(CONFIGURE OUTPUT ${target}.cpp CONTENT "")
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

set(ORVEX_STANDARD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <deque> <functional> <limits>
    <list> <map> <memory> <mutex> <optional> <set> <span> <stdexcept> <string> <string_view>
    <thread> <unordered_map> <unordered_set> <utility> <variant> <vector>)
orvex_precompiled_header(orvex_pch ${ORVEX_STANDARD_HEADERS})

# orvex_library(<name> FOLDERS <folder>... [EXCEPT <folder>...] [ABOVE <name>...] [USES <target>...])
# One layer: the static library orvex_<name>, made of some folders of src/. It stands on the layers
# named by ABOVE and calls the system libraries named by USES. Its tests lie in the same folders of
# tests/.
function(orvex_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;EXCEPT;ABOVE;USES" ${ARGN})
    orvex_sources(sources ${PROJECT_SOURCE_DIR}/src FOLDERS ${ARG_FOLDERS} EXCEPT ${ARG_EXCEPT})
    add_library(orvex_${name} STATIC ${sources})
    set_property(GLOBAL APPEND PROPERTY ORVEX_LAYERS orvex_${name})
    set_target_properties(orvex_${name} PROPERTIES
        ORVEX_FOLDERS "${ARG_FOLDERS}" ORVEX_EXCEPT "${ARG_EXCEPT}" ORVEX_ABOVE "${ARG_ABOVE}")
    list(TRANSFORM ARG_ABOVE PREPEND orvex_)
    target_link_libraries(orvex_${name} PUBLIC ${ARG_ABOVE} ${ARG_USES})
    target_include_directories(orvex_${name}
        PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_precompile_headers(orvex_${name} REUSE_FROM orvex_pch)
endfunction()
