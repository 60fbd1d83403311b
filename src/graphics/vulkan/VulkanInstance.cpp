/*
 * Reads which layers the Vulkan loader offers, trims a wanted list down to them, creates and
 * destroys the instance, and routes debug-report messages to the engine's log and to standard
 * output. The layer list is read at construction, and again by the support check if it is still
 * empty. The callback needs a live instance to be registered, and its creation record stays in the
 * object, so an instance created afterwards has that record in its chain and can report during its
 * own creation too. Tear down in reverse: callback, then instance.
 */
#include "graphics/vulkan/VulkanInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "common/Log.h"

namespace orvex::graphics {

VulkanInstance::VulkanInstance() {
    getInstanceLayerProperties();
}

// Results are appended, so call this only while the list is empty, as `areLayersSupported` does.
// Once the layers are read, the return value is that of the last extension query.
VkResult VulkanInstance::getInstanceLayerProperties() {
    std::uint32_t count = 0;
    std::vector<VkLayerProperties> layers;
    VkResult result;
    // The first call asks for the number, the second fills that many records. If layers were added
    // in between, the second answers `VK_INCOMPLETE` and the pair runs again with the new count.
    do {
        result = vkEnumerateInstanceLayerProperties(&count, nullptr);
        if (result != VK_SUCCESS) {
            return result;
        }
        if (count == 0) {
            return VK_INCOMPLETE;
        }
        layers.resize(count);
        result = vkEnumerateInstanceLayerProperties(&count, layers.data());
    } while (result == VK_INCOMPLETE);
    // The second call writes back how many records it filled, which can be fewer than were asked
    // for; without the trim, blank records would follow the real ones.
    layers.resize(count);

    for (const VkLayerProperties& properties : layers) {
        LayerProperties layer{properties, {}};
        result = getExtensionProperties(layer);
        // A layer whose extensions cannot be read is left out, and so counts as unsupported later.
        if (result == VK_SUCCESS) {
            _layerPropertyList.push_back(std::move(layer));
        }
    }
    return result;
}

VkResult VulkanInstance::getExtensionProperties(LayerProperties& layer) {
    const char* name = layer.properties.layerName;
    std::uint32_t count = 0;
    VkResult result;
    do {
        result = vkEnumerateInstanceExtensionProperties(name, &count, nullptr);
        // Having no extensions is still `VK_SUCCESS`, so such a layer is kept, with an empty
        // extension list.
        if (result != VK_SUCCESS || count == 0) {
            layer.extensions.clear();
            return result;
        }
        layer.extensions.resize(count);
        result = vkEnumerateInstanceExtensionProperties(name, &count, layer.extensions.data());
    } while (result == VK_INCOMPLETE);
    layer.extensions.resize(count);
    return result;
}

// Returns true even when names were dropped, so the outcome has to be read from `layerNames`, not
// from the return value.
bool VulkanInstance::areLayersSupported(std::vector<const char*>& layerNames) {
    if (_layerPropertyList.empty()) {
        getInstanceLayerProperties();
    }
    // Names are gathered first and erased afterwards, because erasing from `layerNames` inside the
    // loop over it would invalidate the loop's iterators.
    std::vector<const char*> unsupported;
    for (const char* name : layerNames) {
        const bool found =
            std::any_of(_layerPropertyList.begin(), _layerPropertyList.end(),
                        [name](const LayerProperties& layer) {
                            return std::strcmp(layer.properties.layerName, name) == 0;
                        });
        if (found) {
            std::cout << "Layer supported: " << name << std::endl;
        } else {
            std::cout << "No Layer support found, removed from layer: " << name << std::endl;
            unsupported.push_back(name);
        }
    }
    for (const char* name : unsupported) {
        // `std::find` compares pointers here, not text; that works because each name was taken
        // from this same vector. With {A, X, X} and X unknown, two entries are gathered and each
        // removes one X, which leaves {A}.
        const auto it = std::find(layerNames.begin(), layerNames.end(), name);
        if (it != layerNames.end()) {
            layerNames.erase(it);
        }
    }
    return true;
}

VkResult VulkanInstance::createInstance(const std::vector<const char*>& layerNames,
                                        const std::vector<const char*>& extensionNames,
                                        const char* applicationName) {
    // Copies the pointers, not the text, so the strings must stay alive at least until the
    // instance is created.
    _layerNames = layerNames;
    _extensionNames = extensionNames;

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = applicationName;
    application.applicationVersion = 1;
    application.pEngineName = applicationName;
    application.engineVersion = 1;
    application.apiVersion = VK_MAKE_VERSION(1, 0, 0);

    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pNext =
        _debugReportCreateInfo.sType == VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT
            ? &_debugReportCreateInfo
            : nullptr;
    info.pApplicationInfo = &application;
    info.enabledLayerCount = static_cast<std::uint32_t>(_layerNames.size());
    info.ppEnabledLayerNames = _layerNames.empty() ? nullptr : _layerNames.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(_extensionNames.size());
    info.ppEnabledExtensionNames = _extensionNames.empty() ? nullptr : _extensionNames.data();
    const VkResult result = vkCreateInstance(&info, nullptr, &_instance);
    if (result != VK_SUCCESS) {
        _instance = VK_NULL_HANDLE;
    }
    return result;
}

void VulkanInstance::destroyInstance() {
    if (_instance != VK_NULL_HANDLE) {
        vkDestroyInstance(_instance, nullptr);
        _instance = VK_NULL_HANDLE;
    }
}

VkResult VulkanInstance::createDebugReportCallback() {
    // Functions of an extension are looked up through the instance; the answer is null unless the
    // instance was created with that extension.
    _dbgCreateDebugReportCallback = reinterpret_cast<PFN_vkCreateDebugReportCallbackEXT>(
        vkGetInstanceProcAddr(_instance, "vkCreateDebugReportCallbackEXT"));
    if (!_dbgCreateDebugReportCallback) {
        std::cout << "Error: GetInstanceProcAddr unable to locate vkCreateDebugReportCallbackEXT "
                     "function."
                  << std::endl;
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    std::cout << "GetInstanceProcAddr loaded dbgCreateDebugReportCallback function\n";
    // The destroy function is fetched before anything is created, so a callback that could not be
    // destroyed again is never registered.
    _dbgDestroyDebugReportCallback = reinterpret_cast<PFN_vkDestroyDebugReportCallbackEXT>(
        vkGetInstanceProcAddr(_instance, "vkDestroyDebugReportCallbackEXT"));
    if (!_dbgDestroyDebugReportCallback) {
        std::cout << "Error: GetInstanceProcAddr unable to locate vkDestroyDebugReportCallbackEXT "
                     "function."
                  << std::endl;
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    std::cout << "GetInstanceProcAddr loaded dbgDestroyDebugReportCallback function\n";

    _debugReportCreateInfo.sType = VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT;
    _debugReportCreateInfo.pNext = nullptr;
    // Information messages are not asked for, so the INFORMATION branch of `debugFunction` is not
    // reached through this registration.
    _debugReportCreateInfo.flags = VK_DEBUG_REPORT_WARNING_BIT_EXT |
                                   VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT |
                                   VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_DEBUG_BIT_EXT;
    _debugReportCreateInfo.pfnCallback = debugFunction;
    _debugReportCreateInfo.pUserData = nullptr;
    const VkResult result = _dbgCreateDebugReportCallback(_instance, &_debugReportCreateInfo,
                                                          nullptr, &_debugReportCallback);
    if (result == VK_SUCCESS) {
        std::cout << "Debug report callback object created successfully\n";
    }
    return result;
}

// Does nothing without a callback or on a second call, as the null handle stops it. The creation
// record keeps its type, so a later `createInstance` still chains it.
void VulkanInstance::destroyDebugReportCallback() {
    if (_dbgDestroyDebugReportCallback && _debugReportCallback != VK_NULL_HANDLE) {
        _dbgDestroyDebugReportCallback(_instance, _debugReportCallback, nullptr);
        _debugReportCallback = VK_NULL_HANDLE;
    }
}

VKAPI_ATTR VkBool32 VKAPI_CALL VulkanInstance::debugFunction(VkDebugReportFlagsEXT flags,
                                                             VkDebugReportObjectTypeEXT, uint64_t,
                                                             size_t, int32_t messageCode,
                                                             const char* layerPrefix,
                                                             const char* message, void*) {
    const char* prefix;
    // The answer tells the layer whether to abort the Vulkan call that caused the message:
    // `VK_TRUE` aborts it, `VK_FALSE` lets it go on.
    VkBool32 answer = VK_TRUE;
    // The first matching bit wins, so a message flagged as both error and performance warning is
    // logged as an error.
    if (flags & VK_DEBUG_REPORT_ERROR_BIT_EXT) {
        prefix = "ERROR";
        common::log2Error(common::kCoreTag, "[VK_DEBUG_REPORT] ERROR: [%s] Code(%d):%s",
                          layerPrefix, messageCode, message);
    } else if (flags & VK_DEBUG_REPORT_WARNING_BIT_EXT) {
        prefix = "WARNING";
        answer = VK_FALSE;
        common::log2Warn(common::kCoreTag, "[VK_DEBUG_REPORT] WARNING: [%s] Code(%d):%s",
                         layerPrefix, messageCode, message);
    } else if (flags & VK_DEBUG_REPORT_INFORMATION_BIT_EXT) {
        prefix = "INFORMATION";
        common::log2Info(common::kCoreTag, "[VK_DEBUG_REPORT] INFORMATION: [%s] Code(%d):%s",
                         layerPrefix, messageCode, message);
    } else if (flags & VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT) {
        prefix = "PERFORMANCE";
        common::log2Info(common::kCoreTag, "[VK_DEBUG_REPORT] PERFORMANCE: [%s] Code(%d):%s",
                         layerPrefix, messageCode, message);
    } else if (flags & VK_DEBUG_REPORT_DEBUG_BIT_EXT) {
        prefix = "DEBUG";
        common::log2Debug(common::kCoreTag, "[VK_DEBUG_REPORT] DEBUG: [%s] Code(%d):%s",
                          layerPrefix, messageCode, message);
    } else {
        return VK_FALSE;
    }
    std::cout << "[VK_DEBUG_REPORT] " << prefix << ": [" << layerPrefix << "] Code" << messageCode
              << ":" << message << std::endl;
    return answer;
}

}  // namespace orvex::graphics
