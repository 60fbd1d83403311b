/*
 * Keeps the coordinate converter and the logger in use, one atomic pointer for each protocol,
 * which `registered` reads and `_register` replaces.
 */
#include <orvex/maps/CoordConverter.h>
#include <orvex/maps/Logger.h>

#include <atomic>

#include "public_api/values/OXCoordConverter.h"
#include "public_api/values/OXLogger.h"

namespace orvex::maps {

namespace {

/// Filled on first use, so that it is ready even for a host's static initialisers.
template <class Protocol, class Default>
std::atomic<const Protocol*>& Slot() {
    static const Default initial{};
    // Starts at the default, so that `registered` has an object to dereference before any
    // registration.
    static std::atomic<const Protocol*> slot{&initial};
    return slot;
}

constexpr auto& ConverterSlot = Slot<OXCoordConverterProtocol, bridge::OXCoordConverter>;
constexpr auto& LoggerSlot = Slot<OXLoggerProtocol, bridge::OXLogger>;

}  // namespace

const OXCoordConverterProtocol& CoordConverter::registered() {
    return *ConverterSlot();
}

// Only the address is kept: `converter` must outlive its use, including through references that
// `registered` handed out.
void CoordConverter::_register(const OXCoordConverterProtocol& converter) {
    ConverterSlot() = &converter;
}

const OXLoggerProtocol& Logger::registered() {
    return *LoggerSlot();
}

void Logger::_register(const OXLoggerProtocol& logger) {
    LoggerSlot() = &logger;
}

}  // namespace orvex::maps
