# Finds Recast/Detour, which ships no CMake or pkg-config file: the headers (Recast.h, whose folder
# holds Detour's too) and the Recast, Detour and DetourCrowd libraries.
#
#   find_package(RecastNavigation REQUIRED)
#   target_link_libraries(x PRIVATE RecastNavigation::RecastNavigation)
#
# RECAST_NAVIGATION_ROOT may point at a prefix searched first.

find_path(RecastNavigation_INCLUDE_DIR NAMES Recast.h DetourNavMesh.h
    HINTS ${RECAST_NAVIGATION_ROOT} PATH_SUFFIXES include/recastnavigation recastnavigation)
foreach(part Recast Detour DetourCrowd)
    find_library(RecastNavigation_${part}_LIBRARY NAMES ${part} HINTS ${RECAST_NAVIGATION_ROOT} PATH_SUFFIXES lib)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RecastNavigation
    REQUIRED_VARS RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY RecastNavigation_Detour_LIBRARY
                  RecastNavigation_DetourCrowd_LIBRARY)

if(RecastNavigation_FOUND AND NOT TARGET RecastNavigation::RecastNavigation)
    add_library(RecastNavigation::RecastNavigation INTERFACE IMPORTED)
    set_target_properties(RecastNavigation::RecastNavigation PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}"
        # DetourCrowd needs Detour: the order matters to the linker.
        INTERFACE_LINK_LIBRARIES "${RecastNavigation_DetourCrowd_LIBRARY};${RecastNavigation_Detour_LIBRARY};${RecastNavigation_Recast_LIBRARY}")
endif()
mark_as_advanced(RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY RecastNavigation_Detour_LIBRARY
                 RecastNavigation_DetourCrowd_LIBRARY)
