#pragma once

// The memory allocator, configured once for the whole back end. Include this, not the allocator's
// own header.
#define VMA_STATIC_VULKAN_FUNCTIONS 1
#define VMA_DYNAMIC_VULKAN_FUNCTIONS 0
#include <vk_mem_alloc.h>
