#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/concurrency/Spinlock.h"
#include "graphics/vulkan/VulkanInstance.h"

namespace orvex::graphics {

/// One queue of the device. Callers that submit to it from several threads take its lock.
class VulkanCommandQueue {
public:
    VulkanCommandQueue(VkQueue queue, std::uint32_t familyIndex)
        : _queue(queue), _familyIndex(familyIndex) {}

    VkQueue getQueue() const { return _queue; }
    std::uint32_t getFamilyIndex() const { return _familyIndex; }
    VkResult waitIdle() const { return vkQueueWaitIdle(_queue); }

    /// With no submit info: the one command buffer, no semaphores.
    VkResult submitCommandBuffer(VkCommandBuffer commandBuffer, const VkSubmitInfo* submitInfo,
                                 VkFence fence) const;

    void lock() { _lock.lock(); }
    void unlock() { _lock.unlock(); }

private:
    base::concurrency::Spinlock _lock{base::concurrency::kDefaultSpinCount};
    VkQueue _queue;
    std::uint32_t _familyIndex;
};

/// The physical device that the instance chose, its logical device and its queues.
class VulkanDevice {
public:
    /// Ends the process if the loader lacks "vkGetPhysicalDeviceSurfaceSupportKHR".
    VulkanDevice(VkPhysicalDevice physicalDevice, const std::shared_ptr<VulkanInstance>& instance);
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;

    VkResult getDeviceExtensionProperties(const std::shared_ptr<VulkanInstance>& instance);
    VkResult getExtensionProperties(LayerProperties& layer);
    void getPhysicalDeviceQueuesAndProperties();

    /// Up to two queues of every family.
    VkResult createDevice(const std::vector<const char*>& layerNames,
                          const std::vector<const char*>& extensionNames);
    void destroyDevice();

    /// False where the device has no graphics queue family at all.
    bool findGraphicsQueueWithPresentationSupport(VkSurfaceKHR surface);
    void findTransferQueue();

    VkDevice getDevice() const { return _device; }
    VkPhysicalDevice getPhysicalDevice() const { return _physicalDevice; }
    std::uint32_t getQueueFamilyCount() const { return _queueFamilyCount; }
    const std::vector<VkQueueFamilyProperties>& getQueueFamilyProperties() const {
        return _queueFamilyProperties;
    }
    const VkPhysicalDeviceProperties& getPhysicalDeviceProperties() const {
        return _physicalDeviceProperties;
    }
    const VkPhysicalDeviceMemoryProperties& getPhysicalDeviceMemoryProperties() const {
        return _memoryProperties;
    }
    std::uint32_t getMaxPerStageDescriptorSampledImages() const {
        return _maxPerStageDescriptorSampledImages;
    }
    std::uint32_t getUniformBufferOffsetAlignment() const {
        return static_cast<std::uint32_t>(
            _physicalDeviceProperties.limits.minUniformBufferOffsetAlignment);
    }
    std::shared_ptr<VulkanCommandQueue> getGraphicsQueue() const { return _graphicsQueue; }
    std::shared_ptr<VulkanCommandQueue> getTransferQueue() const { return _transferQueue; }
    std::uint32_t getGraphicsQueueFamilyIndex() const { return _graphicsQueueFamilyIndex; }
    std::uint32_t getTransferQueueFamilyIndex() const { return _transferQueueFamilyIndex; }
    std::uint32_t getTransferQueueIndex() const { return _transferQueueIndex; }

    /// The first memory type allowed by `typeBits` that has every flag of `requirements`.
    bool memoryTypeFromProperties(std::uint32_t typeBits, VkFlags requirements,
                                  std::uint32_t& typeIndex) const;

private:
    VkQueue _getDeviceQueue(std::uint32_t family, std::uint32_t index) const;

    PFN_vkGetPhysicalDeviceSurfaceSupportKHR _getPhysicalDeviceSurfaceSupport = nullptr;
    VkDevice _device = VK_NULL_HANDLE;
    VkPhysicalDevice _physicalDevice;
    VkPhysicalDeviceProperties _physicalDeviceProperties{};
    VkPhysicalDeviceMemoryProperties _memoryProperties{};
    std::uint32_t _graphicsQueueIndex = 0;
    std::uint32_t _graphicsQueueFamilyIndex = UINT32_MAX;
    std::uint32_t _transferQueueIndex = 0;
    std::uint32_t _transferQueueFamilyIndex = UINT32_MAX;
    std::uint32_t _queueFamilyCount = 0;
    std::uint32_t _maxPerStageDescriptorSampledImages = 0;
    std::vector<VkQueueFamilyProperties> _queueFamilyProperties;
    std::vector<const char*> _layerNames;
    std::vector<const char*> _extensionNames;
    std::vector<LayerProperties> _layerExtensions;
    std::shared_ptr<VulkanCommandQueue> _graphicsQueue;
    std::shared_ptr<VulkanCommandQueue> _transferQueue;
};

/// Command buffers with default settings.
class CommandBufferUtil {
public:
    /// With no allocate info: one primary buffer from `pool`.
    static VkResult AllocCommandBuffer(VkDevice device, VkCommandPool pool,
                                       VkCommandBuffer* commandBuffer,
                                       const VkCommandBufferAllocateInfo* allocateInfo = nullptr);
    static VkResult BeginCommandBuffer(VkCommandBuffer commandBuffer,
                                       const VkCommandBufferBeginInfo* beginInfo = nullptr);
    static VkResult EndCommandBuffer(VkCommandBuffer commandBuffer);
};

}  // namespace orvex::graphics
