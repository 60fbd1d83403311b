/*
 * Creates and frees buffers, images and command buffers through the VMA allocator and one command
 * pool. Releases can be put off: buffers and images wait under a frame index until
 * `autoReleaseResources` is called with it, while command buffers are freed by age. Host-visible
 * buffers with an owner are also registered, and `defragmentation` may move their memory and then
 * gives each owner a new handle. Both delete calls for buffers drop the registration at once, so
 * defragmentation leaves a buffer that awaits deletion alone.
 */
#include "graphics/vulkan/VulkanResourceManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "common/Log.h"
#include "graphics/vulkan/VulkanDevice.h"

namespace orvex::graphics {

namespace {

constexpr VkDeviceSize kLargeHeapBlockSize = 64ull * 1024 * 1024;
// `isNeedDefragment` uses this twice: as the block size a heap must exceed and as the least unused
// space within those blocks.
constexpr VkDeviceSize kDefragmentThreshold = 64ull * 1024 * 1024;
// Limits for one pass. `defragmentation` runs a single pass per call, so a call moves at most 7
// MiB and at most 50 allocations.
constexpr VkDeviceSize kMaxBytesMoved = 7ull * 1024 * 1024;
constexpr std::uint32_t kMaxAllocationsMoved = 50;

}  // namespace

// Only the raw queue pointer is taken, so the caller must keep the queue alive while command
// buffers are submitted here.
VulkanResourceManager::VulkanResourceManager(
    VkInstance instance, VulkanDevice* device,
    const std::shared_ptr<VulkanCommandQueue>& graphicsQueue, VkCommandPool commandPool)
    : _memoryHeapCount(device->getPhysicalDeviceMemoryProperties().memoryHeapCount),
      _device(device->getDevice()),
      _commandPool(commandPool),
      _graphicsQueue(graphicsQueue.get()) {
    VmaAllocatorCreateInfo info{};
    info.physicalDevice = device->getPhysicalDevice();
    info.device = _device;
    info.preferredLargeHeapBlockSize = kLargeHeapBlockSize;
    info.instance = instance;
    info.vulkanApiVersion = VK_API_VERSION_1_0;
    vmaCreateAllocator(&info, &_allocator);
    // With a reference of 0, a heap that holds any allocation counts as changed until the first
    // defragmentation records its real figure.
    _referenceAllocationBytes.assign(_memoryHeapCount, 0);
}

// The wait comes first because pending command buffers may still use the resources freed below.
// The allocator goes last, since it frees the deferred entries; buffers and images that were never
// handed back for deletion must be gone by then too.
VulkanResourceManager::~VulkanResourceManager() {
    std::lock_guard guard(_lock);
    vkDeviceWaitIdle(_device);
    resetCommandPool();
    for (const DeferredBuffer& entry : _deferredBuffers) {
        vmaDestroyBuffer(_allocator, entry.buffer, entry.allocation);
    }
    for (const DeferredImage& entry : _deferredImages) {
        vkDestroyImageView(_device, entry.view, nullptr);
        vmaDestroyImage(_allocator, entry.image, entry.allocation);
    }
    _deferredBuffers.clear();
    _deferredImages.clear();
    vmaDestroyAllocator(_allocator);
}

VkResult VulkanResourceManager::createBuffer(const VkBufferCreateInfo& bufferInfo,
                                             const VmaAllocationCreateInfo& allocationInfo,
                                             VkBuffer& buffer, VmaAllocation& allocation,
                                             IDefraggableBuffer* owner, std::uint32_t frameIndex,
                                             VmaAllocationInfo* allocationResult) {
    const VkResult result = vmaCreateBuffer(_allocator, &bufferInfo, &allocationInfo, &buffer,
                                            &allocation, allocationResult);
    if (result != VK_SUCCESS) {
        buffer = VK_NULL_HANDLE;
        allocation = VK_NULL_HANDLE;
        return result;
    }
    // Only `requiredFlags` is examined, so a buffer that merely prefers host-visible memory is not
    // registered and stays where it is. Registration matters because the bytes are moved through
    // CPU mappings.
    if (owner && (allocationInfo.requiredFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) {
        DefragInfo info{allocation, bufferInfo, {}, owner, frameIndex};
        // The caller's index array may be gone when the buffer is rebuilt, so its values are
        // copied and the stored pointer is cleared. `defragmentation` points the create info at
        // the copy.
        if (bufferInfo.queueFamilyIndexCount > 0 && bufferInfo.pQueueFamilyIndices) {
            info.queueFamilies.assign(
                bufferInfo.pQueueFamilyIndices,
                bufferInfo.pQueueFamilyIndices + bufferInfo.queueFamilyIndexCount);
        }
        info.createInfo.pQueueFamilyIndices = nullptr;
        _defragRegister[buffer] = std::move(info);
    }
    return result;
}

// `frameIndex` is the value that `autoReleaseResources` must later be given for the buffer to be
// destroyed.
void VulkanResourceManager::delayedDeleteBuffer(VkBuffer buffer, VmaAllocation allocation,
                                                std::uint32_t frameIndex) {
    _deferredBuffers.push_back({buffer, allocation, frameIndex});
    _defragRegister.erase(buffer);
}

void VulkanResourceManager::immediateDeleteBuffer(VkBuffer buffer, VmaAllocation allocation) {
    _defragRegister.erase(buffer);
    vmaDestroyBuffer(_allocator, buffer, allocation);
}

VkResult VulkanResourceManager::createImage(const VkImageCreateInfo& imageInfo,
                                            const VmaAllocationCreateInfo& allocationInfo,
                                            VkImage& image, VmaAllocation& allocation) {
    const VkResult result =
        vmaCreateImage(_allocator, &imageInfo, &allocationInfo, &image, &allocation, nullptr);
    if (result != VK_SUCCESS) {
        image = VK_NULL_HANDLE;
        allocation = VK_NULL_HANDLE;
    }
    return result;
}

void VulkanResourceManager::delayedDeleteImage(VkImage image, VkImageView view,
                                               VmaAllocation allocation, std::uint32_t frameIndex) {
    _deferredImages.push_back({image, view, allocation, frameIndex});
}

// The view goes before its image, as a view must not be used once its image is destroyed.
void VulkanResourceManager::immediateDeleteImage(VkImage image, VkImageView view,
                                                 VmaAllocation allocation) {
    vkDestroyImageView(_device, view, nullptr);
    vmaDestroyImage(_allocator, image, allocation);
}

// VMA counts mappings, so each successful call needs its own `unmapMemory`. A pointer from here no
// longer fits once `defragmentation` has moved the allocation.
VkResult VulkanResourceManager::mapMemory(VmaAllocation allocation, void** data) {
    return vmaMapMemory(_allocator, allocation, data);
}

void VulkanResourceManager::unmapMemory(VmaAllocation allocation) {
    vmaUnmapMemory(_allocator, allocation);
}

void VulkanResourceManager::getAllocationInfo(VmaAllocation allocation, VmaAllocationInfo* info) {
    vmaGetAllocationInfo(_allocator, allocation, info);
}

// Destroys the entries queued under exactly this index and keeps the rest: with entries for frames
// 0, 1 and 1, a call with 1 destroys two. The GPU must have finished that frame's work, because
// nothing here waits for it.
void VulkanResourceManager::autoReleaseResources(std::uint32_t frameIndex) {
    std::erase_if(_deferredBuffers, [&](const DeferredBuffer& entry) {
        if (entry.frameIndex != frameIndex) {
            return false;
        }
        vmaDestroyBuffer(_allocator, entry.buffer, entry.allocation);
        return true;
    });
    std::erase_if(_deferredImages, [&](const DeferredImage& entry) {
        if (entry.frameIndex != frameIndex) {
            return false;
        }
        vkDestroyImageView(_device, entry.view, nullptr);
        vmaDestroyImage(_allocator, entry.image, entry.allocation);
        return true;
    });
}

VkResult VulkanResourceManager::allocCommandBuffer(VkCommandBuffer* commandBuffer) {
    std::lock_guard guard(_lock);
    const VkResult result =
        CommandBufferUtil::AllocCommandBuffer(_device, _commandPool, commandBuffer);
    if (result == VK_SUCCESS) {
        // Tracked from age 0 so that `autoReleaseCommandBuffers` frees it later; the caller must
        // not free it as well.
        _commandBuffers.push_back({0, *commandBuffer});
    }
    return result;
}

VkResult VulkanResourceManager::submitCommandBuffer(VkCommandBuffer commandBuffer,
                                                    const VkSubmitInfo& submitInfo) {
    // No fence is passed, so this gives no sign of when the GPU is done; the buffer's release
    // depends on its age alone.
    return _graphicsQueue->submitCommandBuffer(commandBuffer, &submitInfo, VK_NULL_HANDLE);
}

void VulkanResourceManager::autoReleaseCommandBuffers() {
    std::erase_if(_commandBuffers, [&](AgedCommandBuffer& entry) {
        // The age counts calls of this method. With 3 swap chain images a command buffer survives
        // three calls and is freed on the fourth, so calling more than once per frame would
        // shorten its life.
        if (++entry.age <= _swapChainImageCount) {
            return false;
        }
        vkFreeCommandBuffers(_device, _commandPool, 1, &entry.commandBuffer);
        return true;
    });
}

// No command buffer of the pool may be pending here, so the destructor waits for the device first.
// It also holds `_lock` during the call, and this method takes no lock itself.
void VulkanResourceManager::resetCommandPool() {
    for (const AgedCommandBuffer& entry : _commandBuffers) {
        vkFreeCommandBuffers(_device, _commandPool, 1, &entry.commandBuffer);
    }
    vkResetCommandPool(_device, _commandPool, VK_COMMAND_POOL_RESET_RELEASE_RESOURCES_BIT);
    _commandBuffers.clear();
}

void VulkanResourceManager::stats() {
    VmaTotalStatistics total{};
    vmaCalculateStatistics(_allocator, &total);
    // `allocationBytes` counts the bytes handed out to allocations, not the larger total of the
    // memory blocks that VMA holds.
    common::log2Info(common::kCoreTag, "Total Vulkan Memory Usage : %ld",
                     static_cast<long>(total.total.statistics.allocationBytes));
}

bool VulkanResourceManager::isNeedDefragment() {
    VmaBudget budgets[VK_MAX_MEMORY_HEAPS]{};
    vmaGetHeapBudgets(_allocator, budgets);
    for (std::uint32_t heap = 0; heap < _memoryHeapCount; ++heap) {
        const VmaStatistics& statistics = budgets[heap].statistics;
        // A heap with 200 MiB of blocks and 100 MiB allocated has 100 MiB unused and qualifies;
        // one with 120 MiB and 70 MiB has only 50 MiB unused and does not. The last test skips a
        // heap whose allocated bytes equal those after the previous defragmentation, so that it is
        // not packed again for nothing.
        if (statistics.blockBytes > kDefragmentThreshold &&
            statistics.blockBytes - statistics.allocationBytes >= kDefragmentThreshold &&
            statistics.allocationBytes != _referenceAllocationBytes[heap]) {
            return true;
        }
    }
    return false;
}

// Moves registered allocations, then rebuilds the buffer of every registered entry, moved or not.
// The GPU must have finished with these buffers, since they are destroyed here without a wait.
// Returns true if at least one allocation moved.
bool VulkanResourceManager::defragmentation() {
    VmaBudget budgets[VK_MAX_MEMORY_HEAPS]{};
    vmaGetHeapBudgets(_allocator, budgets);
    for (std::uint32_t heap = 0; heap < _memoryHeapCount; ++heap) {
        common::log2Debug(common::kCoreTag, "Heap[%d] block size before defragmentation: %u", heap,
                          static_cast<unsigned>(budgets[heap].statistics.blockBytes));
    }

    // The handles are copied out first because the rebuild loop erases and inserts register
    // entries, which must not happen while iterating over the register.
    std::vector<VkBuffer> buffers;
    std::unordered_set<VmaAllocation> registered;
    for (const auto& [buffer, info] : _defragRegister) {
        buffers.push_back(buffer);
        registered.insert(info.allocation);
    }

    // The allocator offers every allocation of its default pools; only the registered ones, all
    // host-visible, may move, and their bytes are copied on the CPU.
    VmaDefragmentationInfo info{};
    info.maxBytesPerPass = kMaxBytesMoved;
    info.maxAllocationsPerPass = kMaxAllocationsMoved;
    VmaDefragmentationContext context = VK_NULL_HANDLE;
    VmaDefragmentationStats moved{};
    if (vmaBeginDefragmentation(_allocator, &info, &context) == VK_SUCCESS) {
        VmaDefragmentationPassMoveInfo pass{};
        // `VK_INCOMPLETE` is the result that means there are moves to carry out; `VK_SUCCESS`
        // means there is nothing to move, so no pass has to be ended.
        if (vmaBeginDefragmentationPass(_allocator, context, &pass) == VK_INCOMPLETE) {
            for (std::uint32_t i = 0; i < pass.moveCount; ++i) {
                VmaDefragmentationMove& move = pass.pMoves[i];
                if (!registered.contains(move.srcAllocation)) {
                    move.operation = VMA_DEFRAGMENTATION_MOVE_OPERATION_IGNORE;
                    continue;
                }
                VmaAllocationInfo source{};
                vmaGetAllocationInfo(_allocator, move.srcAllocation, &source);
                void* from = nullptr;
                void* to = nullptr;
                // If either mapping fails, the move is marked as ignored so that the allocation
                // keeps its old place and contents. The second failure must also undo the first
                // mapping.
                if (vmaMapMemory(_allocator, move.srcAllocation, &from) != VK_SUCCESS) {
                    move.operation = VMA_DEFRAGMENTATION_MOVE_OPERATION_IGNORE;
                    continue;
                }
                if (vmaMapMemory(_allocator, move.dstTmpAllocation, &to) != VK_SUCCESS) {
                    vmaUnmapMemory(_allocator, move.srcAllocation);
                    move.operation = VMA_DEFRAGMENTATION_MOVE_OPERATION_IGNORE;
                    continue;
                }
                // Copies the whole allocation, whose size may exceed the buffer's. This has to be
                // done before the pass ends, because ending it releases the old place.
                std::memcpy(to, from, static_cast<std::size_t>(source.size));
                vmaUnmapMemory(_allocator, move.dstTmpAllocation);
                vmaUnmapMemory(_allocator, move.srcAllocation);
            }
            // Commits the moves that were not ignored: the same `VmaAllocation` handle then refers
            // to the new memory, which is why the handles in the register stay valid.
            vmaEndDefragmentationPass(_allocator, context, &pass);
        }
        vmaEndDefragmentation(_allocator, context, &moved);
    }

    for (VkBuffer buffer : buffers) {
        DefragInfo entry = std::move(_defragRegister.at(buffer));
        _defragRegister.erase(buffer);
        // A Vulkan buffer cannot be bound to other memory once bound, so it is replaced by a new
        // one made from the saved create info. Destroying it leaves the allocation alive.
        vkDestroyBuffer(_device, buffer, nullptr);
        VkBufferCreateInfo createInfo = entry.createInfo;
        createInfo.pQueueFamilyIndices =
            entry.queueFamilies.empty() ? nullptr : entry.queueFamilies.data();
        VkBuffer rebuilt = VK_NULL_HANDLE;
        if (vkCreateBuffer(_device, &createInfo, nullptr, &rebuilt) != VK_SUCCESS) {
            common::log2Error(common::kCoreTag, "A moved buffer could not be re-created.");
            continue;
        }
        vmaBindBufferMemory(_allocator, entry.allocation, rebuilt);
        IDefraggableBuffer* owner = entry.owner;
        const std::uint32_t frameIndex = entry.frameIndex;
        const VmaAllocation allocation = entry.allocation;
        // The entry is registered under its new handle before the owner hears of it. The owner
        // must not delete another registered buffer from this callback, since `at` throws for a
        // handle that is gone.
        _defragRegister[rebuilt] = std::move(entry);
        owner->updateBufferInfo(frameIndex, rebuilt, allocation);
    }

    vmaGetHeapBudgets(_allocator, budgets);
    common::log2Warn(common::kCoreTag,
                     "Defragmentation..\nBytes moved : %d\nAllocations moved : %d\nMemoryBlocks "
                     "freed : %d",
                     static_cast<int>(moved.bytesMoved), static_cast<int>(moved.allocationsMoved),
                     static_cast<int>(moved.deviceMemoryBlocksFreed));
    for (std::uint32_t heap = 0; heap < _memoryHeapCount; ++heap) {
        // Read after the moves and kept as the figure that `isNeedDefragment` compares with next
        // time.
        _referenceAllocationBytes[heap] = budgets[heap].statistics.allocationBytes;
        common::log2Debug(common::kCoreTag, "Heap[%d] block size after defragmentation: %u", heap,
                          static_cast<unsigned>(budgets[heap].statistics.blockBytes));
    }
    return moved.allocationsMoved > 0;
}

}  // namespace orvex::graphics
