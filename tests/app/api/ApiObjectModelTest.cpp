/*
 * Takes API objects, managers and asynchronous initializers through their life and compares the
 * letters that their hooks leave behind with expected strings. An Item keeps its own letters,
 * while Managers write into one shared journal, so that the order among several of them shows.
 * ItemManager owns items that are built asynchronously, which lets tests replace, erase or release
 * them before their builds are finished. The ApiModel fixture supplies the engine, a view and the
 * log, and finishProcessing() comes before the checks on what the builds left.
 */
#include <gmock/gmock.h>

#include <future>

#include "app/AppObjectKey.h"
#include "app/api/ApiManagerBase.h"
#include "app/api/AsyncApiObjectInitializer.h"
#include "app/api/AsyncComponentInitializer.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/engine/BareViewManager.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::api {
namespace {

/// Notes its hooks as the letters I, R, E and D; the one named by `failing` throws.
class Item final : public ApiObjectBase<> {
public:
    using ApiObjectBase::ApiObjectBase;

    std::string hooks;
    // The zero it starts with matches no hook, so nothing throws unless a test sets a letter.
    char failing = 0;

private:
    void _doInitialize() override { _note('I'); }
    void _doRelease() override { _note('R'); }
    void _doEnable() override { _note('E'); }
    void _doDisable() override { _note('D'); }

    void _note(char hook) {
        // The letter is noted before the throw, so a hook that failed still appears in `hooks`.
        hooks += hook;
        if (hook == failing) {
            throw std::runtime_error("failing");
        }
    }
};

/// Notes its hooks in a journal that it shares, after the first letter of its name.
template <char Letter>
class Manager final : public NamedApiManager<Manager<Letter>> {
public:
    // The name comes from the template argument, so Manager<'a'> is found and removed as "a".
    static constexpr char _Name[] = {Letter, '\0'};

    Manager(IAppEngine* engine, view::IRenderView* view, std::string& journal)
        : NamedApiManager<Manager>(engine, view), _journal(journal) {}

private:
    void _doInitialize() override { _journal += {Letter, 'I', ' '}; }
    void _doRelease() override { _journal += {Letter, 'R', ' '}; }
    void _doEnable() override { _journal += {Letter, 'E', ' '}; }
    void _doDisable() override { _journal += {Letter, 'D', ' '}; }

    std::string& _journal;
};

/// Owns items, as a layer does.
class ItemManager final : public NamedApiManager<ItemManager> {
public:
    static constexpr std::string_view _Name = "a";
    using NamedApiManager::NamedApiManager;

    std::shared_ptr<Item> add(const std::string& id, base::command::Task completion = {}) {
        // The item is in the map before its build starts, because a finished build is enabled only
        // if the map still holds it. A second add with the same id takes over the entry while the
        // first build may be pending.
        auto item = items[id] = std::make_shared<Item>(_engine, _renderView, id);
        initializer.initializeObject(&items, item, "add item", std::move(completion));
        return item;
    }

    std::map<std::string, std::shared_ptr<Item>> items;
    // The callback drops the entry of an item whose initialization failed. The initializer is
    // declared after `items`, so it is destroyed before the map that it points to.
    AsyncApiObjectInitializer initializer{_engine,
                                          [this](const std::string& id) { items.erase(id); }};

private:
    void _doRelease() override {
        // Builds are cancelled before the items are let go, so that none of them completes against
        // a map being emptied. The exchange empties `items` first, so the loop runs over a copy
        // that a release cannot change.
        initializer.cancelAll();
        for (const auto& [id, item] : std::exchange(items, {})) {
            item->release();
        }
    }
};

class ApiModel : public testing::Test {
protected:
    std::shared_ptr<Item> makeItem(const std::string& id = "item") {
        return std::make_shared<Item>(engine.get(), view.get(), id);
    }

    /// Keeps the processing thread busy for as long as the result lives.
    [[nodiscard]] std::promise<void> blockProcessing() {
        // No value is ever set. Destroying the promise makes its future ready, and wait() then
        // returns without throwing, so the thread goes on when the caller's gate leaves its scope.
        std::promise<void> gate;
        engine->requestProcessing([opened = gate.get_future().share()] { opened.wait(); }, {},
                                  "block");
        return gate;
    }

    // Empties the journal as it reads it, so each check sees just the hooks since the one before.
    std::string takeJournal() { return std::exchange(journal, {}); }

    // Managers hold a reference to this string. It is declared before the engine, so it is still
    // there for hooks that run while the engine is destroyed.
    std::string journal;
    test::LogCapture log;
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
};

TEST_F(ApiModel, AnObjectRunsEachHookOnlyInItsTurn) {
    const struct {
        // Each letter of `calls` is one call, and `hooks` is what must have run. In "RIIEEDDE" the
        // R comes too early and each repeated letter does nothing, which leaves "IEDE". In "IERRE"
        // the release disables first, giving "IEDR", and the last E finds nothing initialized.
        const char* calls;
        char failing;
        const char* hooks;
        bool initialized;
        const char* error;
        std::size_t errors = 1;
    } cases[] = {
        {"EDR", 0, "", false, nullptr, 0},
        {"RIIEEDDE", 0, "IEDE", true, nullptr, 0},
        {"IERRE", 0, "IEDR", false, nullptr, 0},
        // What an initialization that failed had made is released, and nothing is enabled; the
        // next initialization tries again.
        {"IE", 'I', "IR", false, "[E][ZelCore] fail to initialize item: failing"},
        {"IEIE", 'I', "IRIR", false, "[E][ZelCore] fail to initialize item: failing", 2},
        {"IER", 'D', "IED", true, "[E][ZelCore] fail to release item: failing"},
        {"IRR", 'R', "IR", false, "[E][ZelCore] fail to release item: failing"},
    };
    const std::map<char, void (IApiObject::*)()> operations = {{'I', &IApiObject::initialize},
                                                               {'R', &IApiObject::release},
                                                               {'E', &IApiObject::enable},
                                                               {'D', &IApiObject::disable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        log.clear();
        const auto item = makeItem();
        item->failing = c.failing;
        for (const char call : std::string_view(c.calls)) {
            (*item.*operations.at(call))();
        }
        EXPECT_EQ(item->hooks, c.hooks);
        EXPECT_EQ(item->isInitialize(), c.initialized);
        // An object is enabled exactly when E was the last hook to run. With a failing D the
        // object counts as disabled but still initialized, since R was never reached.
        EXPECT_EQ(item->isEnable(), item->hooks.ends_with('E'));
        // Rows without an error count every line that contains "fail" and expect none.
        EXPECT_EQ(log.count(c.error ? c.error : "fail"), c.errors);
    }
    EXPECT_NE(AppObjectKey::Next(), AppObjectKey::Next());
}

TEST_F(ApiModel, ManagersFollowTheirView) {
    engine.addManager<Manager<'a'>>(*view, journal);
    const auto b = engine.addManager<Manager<'b'>>(*view, journal);
    engine.addManager<Manager<'c'>>(*view, journal);
    EXPECT_EQ(takeJournal(), "aI aE bI bE cI cE ");

    view->setVisible(false);
    view->setVisible(false);
    EXPECT_EQ(takeJournal(), "aD bD cD ");
    view->setVisible(true);
    EXPECT_EQ(takeJournal(), "aE bE cE ");

    // A manager that was disabled by hand stays so: when the view is made again, a and c are
    // disabled and enabled, but b is left alone.
    b->disable();
    engine->makeView(view.get(), test::makeBareViewInfo());
    EXPECT_EQ(takeJournal(), "bD aD cD aE cE ");

    engine->removeRenderView("map");
    // Removing the view released the managers in the reverse order of adding. A further release
    // and changes of visibility must add nothing to the journal.
    b->release();
    view->setVisible(false);
    view->setVisible(true);
    EXPECT_EQ(takeJournal(), "aD cD cR bR aR ");
}

TEST_F(ApiModel, ManagersAreFoundByNameAndClass) {
    config::IViewManager& viewManager = *engine->getViewManager(*view);
    const auto first = engine.addManager<Manager<'a'>>(*view, journal);
    // A second manager of a name in use is turned away with a warning. Its hooks never run, as the
    // journal below shows just one set of letters.
    viewManager.addApiManager(std::make_shared<Manager<'a'>>(engine.get(), view.get(), journal));
    EXPECT_EQ(log.count("[W][ZelCore] 같은 이름을 가진 UI 추가"), 1u);
    EXPECT_EQ(Manager<'a'>::Get(engine.get(), view.get()), first);
    EXPECT_EQ(ItemManager::Get(engine.get(), view.get()), nullptr);

    // This view was created but never configured, so looking up a manager in it gives null, as it
    // does for a null engine and view.
    const auto unconfigured = engine->createRenderView("other", {0, 0, 9, 9}, {});
    EXPECT_EQ(Manager<'a'>::Get(engine.get(), unconfigured.get()), nullptr);
    EXPECT_EQ(Manager<'a'>::Get(nullptr, nullptr), nullptr);

    viewManager.removeApiManager("a");
    viewManager.removeApiManager("a");
    EXPECT_EQ(journal, "aI aE aD aR ");
    EXPECT_EQ(Manager<'a'>::Get(engine.get(), view.get()), nullptr);
    EXPECT_EQ(log.count("UI가 없다: a(old version or deprecated)"), 1u);
}

TEST_F(ApiModel, ABuiltObjectIsEnabledOnlyIfItsOwnerStillHoldsIt) {
    const auto layer = engine.addManager<ItemManager>(*view);
    int completions = 0;
    const auto count = [&] { ++completions; };
    const auto replaced = layer->add("a", count);
    const auto successor = layer->add("a", count);
    const auto removed = layer->add("b", count);
    // Erased while its build is under way, so the finished item has no owner and is released
    // instead of enabled.
    layer->items.erase("b");

    // "c" is in the map but fails to initialize, and "d" initializes but was never put into the
    // map, so neither may end up enabled.
    const std::vector batch = {layer->items["c"] = makeItem("c"), makeItem("d")};
    batch[0]->failing = 'I';
    layer->initializer.initializeObjects(&layer->items, batch, "add items", count);

    engine.finishProcessing();
    EXPECT_EQ(replaced->hooks, "IR");
    EXPECT_EQ(successor->hooks, "IE");
    EXPECT_EQ(removed->hooks, "IR");
    // Not kept: adding it again makes it again.
    EXPECT_EQ(batch[0]->hooks, "IR");
    EXPECT_FALSE(layer->items.contains("c"));
    EXPECT_EQ(batch[1]->hooks, "IR");
    // Three single adds and one batch make four. A completion runs even if its item was not
    // enabled, and a batch has one for all its items.
    EXPECT_EQ(completions, 4);
    EXPECT_FALSE(layer->initializer.isBuilding());
}

TEST_F(ApiModel, TheFrameOfACompletionIsDrawn) {
    const auto layer = engine.addManager<ItemManager>(*view);
    // Draws once beforehand, so that the drawing called for by adding the view is done with and
    // cannot account for the result below.
    engine.frame();
    const auto item = layer->add("a");
    bool drawn = false;
    ASSERT_TRUE(test::waitUntil([&] {
        // Overwritten on every round, so `drawn` ends up describing the frame in which the item
        // became enabled.
        drawn = engine.frame();
        return item->isEnable();
    }));
    EXPECT_TRUE(drawn);
}

TEST_F(ApiModel, AViewCanGoWhileBuildsArePending) {
    for (const bool stopEngine : {false, true}) {
        view = engine.addBareView();
        std::vector<std::weak_ptr<Item>> items;
        int completions = 0;
        {
            const auto layer = engine.addManager<ItemManager>(*view);
            // So many builds are queued that some should still be pending when the view goes.
            for (int i = 0; i < 500; ++i) {
                items.push_back(layer->add(std::to_string(i), [&] { ++completions; }));
            }
        }
        stopEngine ? engine->stop() : engine->removeRenderView("map");
        view.reset();
        // Builds may have completed before the view went. Those count, but none may be added once
        // it is gone, not even after the engine starts again.
        const int completionsWhenGone = completions;
        engine->start();
        engine.finishProcessing();
        EXPECT_EQ(completions, completionsWhenGone);
        EXPECT_TRUE(std::ranges::all_of(items, &std::weak_ptr<Item>::expired));
    }
}

TEST_F(ApiModel, ADisabledInitializerKeepsOnlyTheLatestComponent) {
    AsyncComponentInitializer<Item> initializer(engine.get(), view.get(), "owner");
    initializer.initialize();
    const auto first = makeItem();
    const auto second = makeItem();
    initializer.initializeComponent(
        first, [&] { journal += "first"; }, "change");
    initializer.initializeComponent(
        second, [&] { journal += "second"; }, "change");
    // The initializer is not enabled yet, so the component waits even though the processing queue
    // has been emptied.
    engine.finishProcessing();
    EXPECT_EQ(second->hooks, "");

    initializer.enable();
    initializer.disable();
    initializer.enable();
    engine.finishProcessing();
    EXPECT_EQ(first->hooks, "");
    EXPECT_EQ(second->hooks, "I");
    EXPECT_EQ(journal, "second");
}

TEST_F(ApiModel, ReleasingOrDestroyingAnInitializerCancelsItsBuilds) {
    for (const bool released : {true, false}) {
        auto initializer =
            std::make_unique<AsyncComponentInitializer<Item>>(engine.get(), view.get(), "owner");
        initializer->initialize();
        initializer->enable();
        const auto component = makeItem();
        {
            // The gate keeps the build from starting until the initializer has been released or
            // destroyed, so the cancelling always comes first.
            const auto gate = blockProcessing();
            initializer->initializeComponent(
                component, [&] { journal += "done"; }, "change");
            released ? initializer->release() : initializer.reset();
        }
        engine.finishProcessing();
        EXPECT_EQ(component->hooks + journal, "");
        // The test's own pointer is the last one, so the cancelled build has let go of the
        // component.
        EXPECT_EQ(component.use_count(), 1);
    }
}

}  // namespace
}  // namespace orvex::app::api
