#pragma once

#include <vulkan/vulkan.h>

#include <vector>

namespace orvex::graphics {

/// One layer that the loader reports, with the extensions that it offers.
struct LayerProperties {
    VkLayerProperties properties{};
    std::vector<VkExtensionProperties> extensions;
};

/// The Vulkan instance, the layers it was asked for and, if wanted, a debug-report callback that
/// sends the layers' messages to the engine's log. Destroy the callback before the instance.
class VulkanInstance {
public:
    VulkanInstance();
    VulkanInstance(const VulkanInstance&) = delete;
    VulkanInstance& operator=(const VulkanInstance&) = delete;

    /// Reads the layers that the loader knows. `VK_INCOMPLETE` when there are none.
    VkResult getInstanceLayerProperties();

    /// Fills the record's extension list for its layer.
    VkResult getExtensionProperties(LayerProperties& layer);

    std::vector<LayerProperties>& getLayerPropertyList() { return _layerPropertyList; }

    /// Prints which requested layers exist and drops the others from `layerNames`.
    bool areLayersSupported(std::vector<const char*>& layerNames);

    /// The debug record goes into the creation chain only once `createDebugReportCallback` has
    /// filled it; an empty record in the chain is itself an error.
    VkResult createInstance(const std::vector<const char*>& layerNames,
                            const std::vector<const char*>& extensionNames,
                            const char* applicationName);
    void destroyInstance();
    VkInstance getInstance() const { return _instance; }

    /// Needs an instance with "VK_EXT_debug_report".
    VkResult createDebugReportCallback();
    void destroyDebugReportCallback();

    static VKAPI_ATTR VkBool32 VKAPI_CALL debugFunction(VkDebugReportFlagsEXT flags,
                                                        VkDebugReportObjectTypeEXT objectType,
                                                        uint64_t object, size_t location,
                                                        int32_t messageCode,
                                                        const char* layerPrefix,
                                                        const char* message, void* userData);

private:
    VkInstance _instance = VK_NULL_HANDLE;
    std::vector<const char*> _layerNames;
    std::vector<const char*> _extensionNames;
    std::vector<LayerProperties> _layerPropertyList;
    PFN_vkCreateDebugReportCallbackEXT _dbgCreateDebugReportCallback = nullptr;
    PFN_vkDestroyDebugReportCallbackEXT _dbgDestroyDebugReportCallback = nullptr;
    VkDebugReportCallbackEXT _debugReportCallback = VK_NULL_HANDLE;
    VkDebugReportCallbackCreateInfoEXT _debugReportCreateInfo{};
};

}  // namespace orvex::graphics
