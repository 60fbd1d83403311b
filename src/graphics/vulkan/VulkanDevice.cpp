/*
 * Wraps a physical device, creates its logical device and picks the queues for graphics and
 * transfer. The steps depend on each other: the queue families are read first, `createDevice`
 * requests queues from them, then the graphics queue is chosen, and the transfer queue last
 * because it may fall back to the graphics one. Both queues are shared objects, and they are the
 * same object when no separate transfer queue is found. The command buffer helpers fill in default
 * structures where the caller passes none.
 */
#include "graphics/vulkan/VulkanDevice.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "common/Log.h"

namespace orvex::graphics {

namespace {

// Caps both the queues requested in `createDevice` and the index computed in `findTransferQueue`.
// The two must agree, since only queues that were requested may be fetched.
constexpr std::uint32_t kMaxQueuesPerFamily = 2;

}  // namespace

// When `submitInfo` is given it alone decides what is submitted and `commandBuffer` is not looked
// at. The queue's lock is not taken here, so callers sharing the queue hold it around the call.
VkResult VulkanCommandQueue::submitCommandBuffer(VkCommandBuffer commandBuffer,
                                                 const VkSubmitInfo* submitInfo,
                                                 VkFence fence) const {
    // Declared outside the branch because `submitInfo` may point to it until the submit returns.
    VkSubmitInfo plain{};
    if (!submitInfo) {
        plain.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        plain.commandBufferCount = 1;
        plain.pCommandBuffers = &commandBuffer;
        submitInfo = &plain;
    }
    return vkQueueSubmit(_queue, 1, submitInfo, fence);
}

// Gathers properties only; the logical device and the queues come from later calls.
VulkanDevice::VulkanDevice(VkPhysicalDevice physicalDevice,
                           const std::shared_ptr<VulkanInstance>& instance)
    : _physicalDevice(physicalDevice) {
    // Fetched through the instance because `findGraphicsQueueWithPresentationSupport` calls it by
    // this pointer.
    _getPhysicalDeviceSurfaceSupport = reinterpret_cast<PFN_vkGetPhysicalDeviceSurfaceSupportKHR>(
        vkGetInstanceProcAddr(instance->getInstance(), "vkGetPhysicalDeviceSurfaceSupportKHR"));
    if (!_getPhysicalDeviceSurfaceSupport) {
        std::cout << "Unable to locate the vkGetInstanceProcAddr: "
                     "vkGetPhysicalDeviceSurfaceSupportKHR"
                  << std::endl;
        std::exit(-1);
    }
    getDeviceExtensionProperties(instance);
    vkGetPhysicalDeviceProperties(_physicalDevice, &_physicalDeviceProperties);
    _maxPerStageDescriptorSampledImages =
        _physicalDeviceProperties.limits.maxPerStageDescriptorSampledImages;
    vkGetPhysicalDeviceMemoryProperties(_physicalDevice, &_memoryProperties);
}

// Asks the physical device for the extensions of each instance layer and keeps the layers whose
// query succeeded. A layer without extensions is kept with an empty list.
VkResult VulkanDevice::getDeviceExtensionProperties(
    const std::shared_ptr<VulkanInstance>& instance) {
    VkResult result = VK_SUCCESS;
    const std::vector<LayerProperties> layers = instance->getLayerPropertyList();
    for (const LayerProperties& instanceLayer : layers) {
        LayerProperties layer{instanceLayer.properties, {}};
        result = getExtensionProperties(layer);
        if (result == VK_SUCCESS) {
            _layerExtensions.push_back(std::move(layer));
        }
    }
    return result;
}

// Uses Vulkan's two-call pattern: first the count, then the data. If the list grows between the
// calls, the second returns `VK_INCOMPLETE` and both are repeated with the new count.
VkResult VulkanDevice::getExtensionProperties(LayerProperties& layer) {
    const char* name = layer.properties.layerName;
    std::uint32_t count = 0;
    VkResult result;
    do {
        result = vkEnumerateDeviceExtensionProperties(_physicalDevice, name, &count, nullptr);
        // With nothing to list this returns `VK_SUCCESS` and an empty list; on an error the list
        // is empty too.
        if (result != VK_SUCCESS || count == 0) {
            layer.extensions.clear();
            return result;
        }
        layer.extensions.resize(count);
        result = vkEnumerateDeviceExtensionProperties(_physicalDevice, name, &count,
                                                      layer.extensions.data());
    } while (result == VK_INCOMPLETE);
    // The second call may write fewer entries than were counted, so the surplus is cut off.
    layer.extensions.resize(count);
    return result;
}

// Has to run before `createDevice` and the queue searches, which loop over the families read here.
void VulkanDevice::getPhysicalDeviceQueuesAndProperties() {
    vkGetPhysicalDeviceQueueFamilyProperties(_physicalDevice, &_queueFamilyCount, nullptr);
    _queueFamilyProperties.resize(_queueFamilyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(_physicalDevice, &_queueFamilyCount,
                                             _queueFamilyProperties.data());
}

// Requests queues from every family because the graphics and transfer families are chosen only
// afterwards. On failure `_device` is null again, so `destroyDevice` has nothing to destroy.
VkResult VulkanDevice::createDevice(const std::vector<const char*>& layerNames,
                                    const std::vector<const char*>& extensionNames) {
    _layerNames = layerNames;
    _extensionNames = extensionNames;

    std::uint32_t maxQueues = 0;
    for (const VkQueueFamilyProperties& family : _queueFamilyProperties) {
        maxQueues = std::max(maxQueues, std::min(family.queueCount, kMaxQueuesPerFamily));
    }
    // One array serves all families, so it is as long as the largest request. Families with 16 and
    // 1 queues ask for 2 and 1 and share two equal priorities. It must live until `vkCreateDevice`
    // returns.
    const std::vector<float> priorities(maxQueues, 0.0f);
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (std::uint32_t family = 0; family < _queueFamilyCount; ++family) {
        VkDeviceQueueCreateInfo queue{};
        queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queue.queueFamilyIndex = family;
        queue.queueCount = std::min(_queueFamilyProperties[family].queueCount, kMaxQueuesPerFamily);
        queue.pQueuePriorities = priorities.data();
        queues.push_back(queue);
    }

    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = static_cast<std::uint32_t>(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(_extensionNames.size());
    info.ppEnabledExtensionNames = _extensionNames.empty() ? nullptr : _extensionNames.data();
    const VkResult result = vkCreateDevice(_physicalDevice, &info, nullptr, &_device);
    if (result != VK_SUCCESS) {
        _device = VK_NULL_HANDLE;
    }
    return result;
}

// Drops this object's references to the queues first, as their handles die with the device.
// Clearing the handle makes a second call harmless.
void VulkanDevice::destroyDevice() {
    _graphicsQueue.reset();
    _transferQueue.reset();
    if (_device != VK_NULL_HANDLE) {
        vkDestroyDevice(_device, nullptr);
        _device = VK_NULL_HANDLE;
    }
}

// Takes the first graphics family that can present to `surface`, or else the first graphics family
// of all. If family 0 only draws and family 1 draws and presents, 0 is noted first and then
// replaced by 1. Needs the logical device, from which the queue is fetched.
bool VulkanDevice::findGraphicsQueueWithPresentationSupport(VkSurfaceKHR surface) {
    std::vector<VkBool32> canPresent(_queueFamilyCount, VK_FALSE);
    for (std::uint32_t family = 0; family < _queueFamilyCount; ++family) {
        _getPhysicalDeviceSurfaceSupport(_physicalDevice, family, surface, &canPresent[family]);
    }
    _graphicsQueueFamilyIndex = UINT32_MAX;
    for (std::uint32_t family = 0; family < _queueFamilyCount; ++family) {
        if (_queueFamilyProperties[family].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
            if (_graphicsQueueFamilyIndex == UINT32_MAX) {
                _graphicsQueueFamilyIndex = family;
            }
            if (canPresent[family]) {
                _graphicsQueueFamilyIndex = family;
                break;
            }
        }
    }
    _graphicsQueueIndex = 0;
    if (_graphicsQueueFamilyIndex == UINT32_MAX) {
        common::log2Error(common::kCoreTag, "The Vulkan device has no graphics queue.");
        _graphicsQueue.reset();
        return false;
    }
    _graphicsQueue = std::make_shared<VulkanCommandQueue>(
        _getDeviceQueue(_graphicsQueueFamilyIndex, _graphicsQueueIndex), _graphicsQueueFamilyIndex);
    return true;
}

// Looks for a transfer queue apart from the graphics one, and must run after the graphics queue is
// chosen.
void VulkanDevice::findTransferQueue() {
    _transferQueueFamilyIndex = _graphicsQueueFamilyIndex;
    _transferQueueIndex = _graphicsQueueIndex;
    std::uint32_t found = UINT32_MAX;
    // Runs from the last family to the first; the decrement in the condition lets the unsigned
    // index stop after 0.
    for (std::uint32_t family = _queueFamilyCount; family-- > 0;) {
        if (_queueFamilyProperties[family].queueFlags & VK_QUEUE_TRANSFER_BIT) {
            found = family;
            break;
        }
    }
    // Vulkan lets a graphics family support transfers without reporting the transfer bit, so
    // finding none still leaves the graphics queue usable for them.
    if (found == UINT32_MAX) {
        _transferQueue = _graphicsQueue;
        common::log2Info(common::kCoreTag, "Share graphics queue.");
        return;
    }
    _transferQueueFamilyIndex = found;
    // Takes the last queue that was requested. In a single family with 16 queues, graphics has
    // index 0 and transfer gets min(16, 2) - 1 = 1, a separate queue. With one queue both are 0
    // and the object is shared, so that both users take the same lock.
    _transferQueueIndex =
        std::min(_queueFamilyProperties[found].queueCount, kMaxQueuesPerFamily) - 1;
    if (_transferQueueFamilyIndex == _graphicsQueueFamilyIndex &&
        _transferQueueIndex == _graphicsQueueIndex) {
        _transferQueue = _graphicsQueue;
        common::log2Info(common::kCoreTag, "Share graphics queue.");
    } else {
        _transferQueue = std::make_shared<VulkanCommandQueue>(
            _getDeviceQueue(_transferQueueFamilyIndex, _transferQueueIndex),
            _transferQueueFamilyIndex);
    }
}

VkQueue VulkanDevice::_getDeviceQueue(std::uint32_t family, std::uint32_t index) const {
    VkQueue queue = VK_NULL_HANDLE;
    vkGetDeviceQueue(_device, family, index, &queue);
    return queue;
}

// Bit i of `typeBits` allows memory type i. With bits 0110, where type 1 is device-local and type
// 2 host-visible, a host-visible request yields 2. If nothing matches, `typeIndex` is left
// untouched.
bool VulkanDevice::memoryTypeFromProperties(std::uint32_t typeBits, VkFlags requirements,
                                            std::uint32_t& typeIndex) const {
    for (std::uint32_t i = 0; i < 32; ++i) {
        if ((typeBits & (1u << i)) &&
            (_memoryProperties.memoryTypes[i].propertyFlags & requirements) == requirements) {
            typeIndex = i;
            return true;
        }
    }
    return false;
}

// With `allocateInfo` given, `pool` is ignored and `commandBuffer` must have room for as many
// buffers as it asks for.
VkResult CommandBufferUtil::AllocCommandBuffer(VkDevice device, VkCommandPool pool,
                                               VkCommandBuffer* commandBuffer,
                                               const VkCommandBufferAllocateInfo* allocateInfo) {
    VkCommandBufferAllocateInfo plain{};
    if (!allocateInfo) {
        plain.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        plain.commandPool = pool;
        plain.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        plain.commandBufferCount = 1;
        allocateInfo = &plain;
    }
    return vkAllocateCommandBuffers(device, allocateInfo, commandBuffer);
}

// The default sets no usage flags, so the buffer is not limited to a single submission.
VkResult CommandBufferUtil::BeginCommandBuffer(VkCommandBuffer commandBuffer,
                                               const VkCommandBufferBeginInfo* beginInfo) {
    // Kept at function scope since `plain` points to it during the call. Vulkan reads inheritance
    // info only for secondary buffers and ignores it for primary ones.
    VkCommandBufferInheritanceInfo inheritance{};
    inheritance.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_INHERITANCE_INFO;
    VkCommandBufferBeginInfo plain{};
    if (!beginInfo) {
        plain.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        plain.pInheritanceInfo = &inheritance;
        beginInfo = &plain;
    }
    return vkBeginCommandBuffer(commandBuffer, beginInfo);
}

// Errors met while recording surface in this result, so it tells whether the buffer may be
// submitted.
VkResult CommandBufferUtil::EndCommandBuffer(VkCommandBuffer commandBuffer) {
    return vkEndCommandBuffer(commandBuffer);
}

}  // namespace orvex::graphics
