#include "base/event/Subscription.h"

#include <utility>

#include "base/event/ListenerTable.h"

namespace orvex::base::event {
namespace {

template <class Table>
void retire(const typename Table::Listener& listener, Table* table, EventType type) {
    if (!listener) {
        return;
    }
    listener->disarm();
    if (table) {
        table->remove(type, listener);
    }
}

}  // namespace

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        const Subscription previous(std::move(*this));
        _tables = std::move(other._tables);
        _type = other._type;
        _plain = std::move(other._plain);
        _oneParameter = std::move(other._oneParameter);
    }
    return *this;
}

void Subscription::reset() {
    // Emptied first: the listener may hold the last share of this subscription's owner.
    const auto tables = std::exchange(_tables, {}).lock();
    const auto plain = std::move(_plain);
    const auto oneParameter = std::move(_oneParameter);
    retire(plain, tables ? &tables->plain : nullptr, _type);
    retire(oneParameter, tables ? &tables->oneParameter : nullptr, _type);
}

}  // namespace orvex::base::event
