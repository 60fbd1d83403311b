#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/concurrency/Spinlock.h"
#include "graphics/vulkan/VulkanMemory.h"

namespace orvex::graphics {

class VulkanDevice;
class VulkanCommandQueue;

/// A buffer whose memory a defragmentation may move. It gets the re-created buffer back.
class IDefraggableBuffer {
public:
    virtual void updateBufferInfo(std::uint32_t copyIndex, VkBuffer buffer,
                                  VmaAllocation allocation) = 0;

protected:
    ~IDefraggableBuffer() = default;
};

/// What a defragmentation needs to re-create a registered buffer.
struct DefragInfo {
    VmaAllocation allocation = VK_NULL_HANDLE;
    /// Its queue-family pointer is left empty: the families are in `queueFamilies`.
    VkBufferCreateInfo createInfo{};
    std::vector<std::uint32_t> queueFamilies;
    IDefraggableBuffer* owner = nullptr;
    std::uint32_t frameIndex = 0;
};

/// The allocator, and all that must live as long as the GPU uses it rather than as long as its
/// owner: buffers and images released while a frame may still read them, one-time command buffers
/// of uploads, and the buffers that a defragmentation re-creates for their owners.
class VulkanResourceManager {
public:
    VulkanResourceManager(VkInstance instance, VulkanDevice* device,
                          const std::shared_ptr<VulkanCommandQueue>& graphicsQueue,
                          VkCommandPool commandPool);
    ~VulkanResourceManager();
    VulkanResourceManager(const VulkanResourceManager&) = delete;
    VulkanResourceManager& operator=(const VulkanResourceManager&) = delete;

    /// An owner's host-visible buffer is registered for defragmentation under `frameIndex`.
    VkResult createBuffer(const VkBufferCreateInfo& bufferInfo,
                          const VmaAllocationCreateInfo& allocationInfo, VkBuffer& buffer,
                          VmaAllocation& allocation, IDefraggableBuffer* owner,
                          std::uint32_t frameIndex, VmaAllocationInfo* allocationResult = nullptr);

    /// Destroyed at the `autoReleaseResources` of `frameIndex`.
    void delayedDeleteBuffer(VkBuffer buffer, VmaAllocation allocation, std::uint32_t frameIndex);
    void immediateDeleteBuffer(VkBuffer buffer, VmaAllocation allocation);

    VkResult createImage(const VkImageCreateInfo& imageInfo,
                         const VmaAllocationCreateInfo& allocationInfo, VkImage& image,
                         VmaAllocation& allocation);
    void delayedDeleteImage(VkImage image, VkImageView view, VmaAllocation allocation,
                            std::uint32_t frameIndex);
    void immediateDeleteImage(VkImage image, VkImageView view, VmaAllocation allocation);

    VkResult mapMemory(VmaAllocation allocation, void** data);
    void unmapMemory(VmaAllocation allocation);
    void getAllocationInfo(VmaAllocation allocation, VmaAllocationInfo* info);

    /// Call once the fence of that swap-chain image has signalled.
    void autoReleaseResources(std::uint32_t frameIndex);

    VkResult allocCommandBuffer(VkCommandBuffer* commandBuffer);
    VkResult submitCommandBuffer(VkCommandBuffer commandBuffer, const VkSubmitInfo& submitInfo);

    /// Once a frame: frees the one-time command buffers older than the swap chain is deep.
    void autoReleaseCommandBuffers();
    void resetCommandPool();

    void setSwapChainImageCount(std::uint32_t count) { _swapChainImageCount = count; }
    void lock() { _lock.lock(); }
    void unlock() { _lock.unlock(); }

    void stats();
    bool isNeedDefragment();

    /// Run only while the device is idle. True if an allocation moved.
    bool defragmentation();

    VmaAllocator getAllocator() const { return _allocator; }
    std::size_t getRegisteredBufferCount() const { return _defragRegister.size(); }
    std::size_t getDeferredCount() const {
        return _deferredBuffers.size() + _deferredImages.size();
    }
    std::size_t getCommandBufferCount() const { return _commandBuffers.size(); }

private:
    struct AgedCommandBuffer {
        std::uint32_t age = 0;
        VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    };
    struct DeferredBuffer {
        VkBuffer buffer;
        VmaAllocation allocation;
        std::uint32_t frameIndex;
    };
    struct DeferredImage {
        VkImage image;
        VkImageView view;
        VmaAllocation allocation;
        std::uint32_t frameIndex;
    };

    std::uint32_t _swapChainImageCount = 3;
    std::uint32_t _memoryHeapCount = 0;
    VkDevice _device;
    VkCommandPool _commandPool;
    VulkanCommandQueue* _graphicsQueue;
    base::concurrency::Spinlock _lock{base::concurrency::kDefaultSpinCount};
    VmaAllocator _allocator = VK_NULL_HANDLE;
    std::vector<std::uint64_t> _referenceAllocationBytes;
    std::vector<AgedCommandBuffer> _commandBuffers;
    std::vector<DeferredBuffer> _deferredBuffers;
    std::vector<DeferredImage> _deferredImages;
    std::unordered_map<VkBuffer, DefragInfo> _defragRegister;
};

}  // namespace orvex::graphics
