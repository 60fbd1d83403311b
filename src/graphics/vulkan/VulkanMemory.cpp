#define VMA_IMPLEMENTATION
#include "graphics/vulkan/VulkanMemory.h"
