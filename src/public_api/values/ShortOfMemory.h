#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvex::maps::detail {

/// The error line of a host's call that memory was too short for. Allocates nothing.
void LogShortOfMemory(const char* call) noexcept;

/// Warns through the registered logger that a host's call was refused (a taken id, options that
/// are not valid), in one message of the three parts joined. Allocates nothing and lets nothing
/// out, so that the refused call still answers as its header says, memory short or not.
void WarnRefused(std::string_view first, std::string_view second = {},
                 std::string_view third = {}) noexcept;

/// Counts the changes for the engine that memory was too short to post, on this thread: the
/// bridge drops such a change with an error line of its own, and a call that makes an item learns
/// of it here, so that it does not keep as made what the engine never heard of.
class DroppedChanges {
public:
    static void note() noexcept { ++_count; }
    static std::uint64_t count() noexcept { return _count; }

private:
    static inline thread_local std::uint64_t _count = 0;
};

/// Runs `call`, a host's call, and answers what it answers. Where memory runs short in it, or a
/// change that it posts is dropped for want of memory, `undo` takes back what it had done on this
/// side, and the answer is `none`, with an error line: no `std::bad_alloc` reaches the host. UI
/// thread only.
template <class Call, class Undo, class None>
auto AnswerOrNone(const char* what, Call&& call, Undo&& undo, None none) -> decltype(call()) {
    const std::uint64_t dropped = DroppedChanges::count();
    try {
        auto answer = call();
        if (DroppedChanges::count() == dropped) {
            return answer;
        }
    } catch (const std::bad_alloc&) {
        LogShortOfMemory(what);
    }
    undo();
    return none;
}

/// The same for a call that answers nothing: where memory runs short, what it changes is dropped.
template <class Call>
void DoOrDrop(const char* what, Call&& call) {
    try {
        call();
    } catch (const std::bad_alloc&) {
        LogShortOfMemory(what);
    }
}

/// Runs `change`, a host's change for the engine, and answers whether it was passed on: false
/// where memory ran short in it, with an error line, or where a change that it posts was dropped
/// for want of memory (which the bridge has said). Its caller changes what it keeps on this side
/// only once the change was passed on, so that the two never differ. UI thread only.
template <class Change>
bool Passed(const char* what, Change&& change) {
    const std::uint64_t dropped = DroppedChanges::count();
    try {
        change();
        return DroppedChanges::count() == dropped;
    } catch (const std::bad_alloc&) {
        LogShortOfMemory(what);
        return false;
    }
}

/// Answers what `query` answers, a host's question, or `none` where memory runs short for it, with
/// an error line: what the call answers where the map has gone.
template <class Query, class None>
auto AnswerOr(const char* what, Query&& query, None none) -> decltype(query()) {
    try {
        return query();
    } catch (const std::bad_alloc&) {
        LogShortOfMemory(what);
    }
    return none;
}

/// The items of a table of the host's side, in its order, or none where memory is too short for
/// the list, with an error line.
template <class Table>
auto AllOf(const char* what, const Table& table) {
    using List = std::vector<typename Table::mapped_type>;
    return AnswerOr(
        what,
        [&] {
            List all;
            all.reserve(table.size());
            for (const auto& [id, item] : table) {
                all.push_back(item);
            }
            return all;
        },
        List());
}

/// The completion of an item's build for the host's side. Where the engine says that the build
/// failed (memory ran short), the item leaves `table` of its layer, which is held weakly, unless a
/// new item holds its id meanwhile: the engine has forgotten it, so that an addition under its id
/// makes it again; `forget`, where given, lets the item go of its map, so that the host's handle
/// never reaches a later item under its id; and `callback` gets none. Otherwise it gets the item,
/// while its layer still holds it: one that left meanwhile (removed, or gone with a layer that the
/// engine could not make) is drawn by nobody, and the callback gets none.
template <class Layer, class Table, class Item, class Callback, class Forget = std::nullptr_t>
std::function<void(bool)> OnBuilt(std::weak_ptr<Layer> layer, Table Layer::*table,
                                  const std::shared_ptr<Item>& item, std::string id,
                                  Callback callback, Forget forget = nullptr) {
    return [layer = std::move(layer), table, weak = std::weak_ptr(item), id = std::move(id),
            callback = std::move(callback), forget = std::move(forget)](bool built) {
        std::shared_ptr<Item> made;
        const auto self = layer.lock();
        const auto kept = weak.lock();
        if (self && kept) {
            Table& items = (*self).*table;
            if (const auto held = items.find(id); held != items.end() && held->second == kept) {
                if (built) {
                    made = kept;
                } else {
                    items.erase(held);
                }
            }
        }
        if constexpr (!std::is_same_v<Forget, std::nullptr_t>) {
            if (!built && kept) {
                forget(*kept);
            }
        } else {
            static_cast<void>(forget);
        }
        if (callback) {
            callback(made);
        }
    };
}

/// The completion of the making of a layer or an animator for the host's side. Where the engine
/// says that it could not make it (memory ran short), the item leaves `table` of its owner, which
/// is held weakly, unless a new item holds its id meanwhile, and `forget` is called on it: the
/// engine holds nothing under the id, so that the same addition makes it again.
///
/// The same completion may serve later makings of the item (a GUI's updates, which make it where
/// the engine lacks it). One of them that the engine made after it was told unmade, sent before
/// the host's side heard, leaves the engine holding what no item of the owner stands for: where
/// `table` holds nothing under the id then, `orphaned` is called with the owner, to take it off the
/// map. Where it holds an item, that item's own creation is still to come, and finds it made.
template <class Owner, class Table, class Item, class Forget, class Orphaned = std::nullptr_t>
std::function<void(bool)> OnMade(std::weak_ptr<Owner> owner, Table Owner::*table,
                                 const std::shared_ptr<Item>& item, std::string id, Forget forget,
                                 Orphaned orphaned = nullptr) {
    auto unmade = std::make_shared<bool>(false);
    return [owner = std::move(owner), table, weak = std::weak_ptr(item), id = std::move(id),
            forget = std::move(forget), orphaned = std::move(orphaned),
            unmade = std::move(unmade)](bool made) {
        const auto self = owner.lock();
        if (!self) {
            return;
        }
        Table& items = (*self).*table;
        if (made) {
            if constexpr (!std::is_same_v<Orphaned, std::nullptr_t>) {
                if (*unmade && !items.contains(id)) {
                    orphaned(*self);
                }
            } else {
                static_cast<void>(orphaned);
            }
            return;
        }
        *unmade = true;
        const auto kept = weak.lock();
        if (!kept) {
            return;
        }
        if (const auto held = items.find(id); held != items.end() && held->second == kept) {
            items.erase(held);
            forget(*kept);
        }
    };
}

/// The same for a batch, whose `items` are those that the host's side made, each with its place in
/// the batch: those that could not be built leave `table`, and `callback` gets those built that
/// the layer still holds, or none if it holds none of them. The list that it gets is made with the
/// completion, so that the completion allocates nothing as it runs.
template <class Layer, class Table, class Item, class Callback>
std::function<void(std::span<const bool>)> OnBatchBuilt(
    std::weak_ptr<Layer> layer, Table Layer::*table,
    std::vector<std::pair<std::size_t, std::weak_ptr<Item>>> items, Callback callback) {
    auto given = std::make_shared<std::vector<std::shared_ptr<Item>>>();
    if (callback) {
        given->reserve(items.size());
    }
    return [layer = std::move(layer), table, items = std::move(items), given,
            callback = std::move(callback)](std::span<const bool> built) {
        given->clear();
        const auto self = layer.lock();
        for (const auto& [place, weak] : items) {
            auto item = weak.lock();
            if (!item) {
                continue;
            }
            if (!self) {
                continue;
            }
            Table& held = (*self).*table;
            const auto found = held.find(item->itemID());
            if (found == held.end() || found->second != item) {
                continue;  // It left the layer meanwhile: nobody draws it.
            }
            if (place < built.size() && !built[place]) {
                held.erase(found);
            } else if (callback) {
                given->push_back(std::move(item));
            }
        }
        if (callback) {
            callback(given->empty() ? std::nullopt : std::optional(std::move(*given)));
        }
    };
}

/// The ids of `ids` that the table holds, each once: what a removal of many takes.
template <class Table>
std::vector<std::string> HeldOnce(const Table& table, const std::vector<std::string>& ids) {
    std::vector<std::string> held;
    std::set<std::string> named;
    for (const std::string& id : ids) {
        if (table.contains(id) && named.insert(id).second) {
            held.push_back(id);
        }
    }
    return held;
}

}  // namespace orvex::maps::detail
