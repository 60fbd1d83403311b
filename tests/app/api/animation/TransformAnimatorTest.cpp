/*
 * Drives a camera node through timed keys by stepping the engine with chosen frame lengths, then
 * checks the position reached and the events heard. An animator needs a node and at least one key
 * before `start`; after that each engine frame moves it on, except for the passive kind, which
 * waits for `update`. The last test leaves the animator out and calls `animate` on a single key
 * with times in milliseconds.
 */
#include "app/api/animation/TransformAnimator.h"

#include "app/api/animation/KeyTransform.h"
#include "app/api/controller/CameraOrientation.h"
#include "support/engine_api/CameraRig.h"
#include "support/math/Matchers.h"

namespace orvex::app::api::animation {
namespace {

using namespace std::chrono_literals;
using test::IsNear;
using Status = TransformAnimatorStatus;

std::shared_ptr<KeyTransform> keyTo(double x, std::uint32_t duration) {
    auto key = std::make_shared<KeyTransform>();
    key->setPosition({x, 0, 1000});
    key->setDuration(InterpolationType::All, duration);
    return key;
}

class Animator : public test::CameraRig {
protected:
    Animator() {
        animator.setNode(camera);
        for (const char letter : std::string("sepr")) {
            // The listener count doubles as the event number, so the letters must stay in the
            // order start, end, pause, resume.
            listeners.push_back(
                animator.subscribe(listeners.size(), [this, letter] { heard += letter; }));
        }
    }

    TransformAnimator animator{engine.get()};
    std::string heard;  ///< s, e, p and r for start, end, pause and resume.
    // Declared last, so the subscriptions are destroyed before the animator and the string that
    // their callbacks write to.
    std::vector<base::event::Subscription> listeners;
};

TEST_F(Animator, ALongFrameJumpsAheadThroughTheKeys) {
    animator.addKeyTransform(keyTo(300, 300));
    animator.addKeyTransform(keyTo(-5000, 100));
    animator.addKeyTransform(keyTo(500, 200));
    // At 350 ms the second key is 50 of its 100 ms in, halfway from 300 to -5000, so -2350. At 550
    // ms the third is 150 of 200 ms in and starts from 300, not from the skipped -5000: 300 + 200
    // * 0.75 = 450. At 900 ms all 600 ms are over and the last key's place holds.
    const struct {
        std::chrono::milliseconds frame;
        double x;
        Status status;
    } cases[] = {
        {150ms, 150, Status::Playing},
        {350ms, -2350, Status::Playing},
        {550ms, 450, Status::Playing},  // The key that was skipped leaves no trace.
        {900ms, 500, Status::Stopped},
    };
    for (const auto& c : cases) {
        // The first key starts from where the node is, so each case needs the camera back at 0.
        camera->setPosition({0, 0, 1000});
        animator.start();
        engine.frame(c.frame);
        EXPECT_NEAR(eye().x, c.x, 1e-6) << c.frame.count();
        EXPECT_EQ(animator.getStatus(), c.status) << c.frame.count();
        animator.stop();
    }
    // One pair per case: in the last one the frame itself ended the run, and the `stop` after it
    // adds no second e.
    EXPECT_EQ(heard, "sesesese");
}

TEST_F(Animator, FractionsOfAMillisecondAddUp) {
    animator.addKeyTransform(keyTo(100, 10));
    animator.start();
    // 20 * 0.5 ms is just the key's 10 ms; cut to whole milliseconds, each frame would count as 0
    // and no end would be heard.
    for (int frame = 0; frame < 20; ++frame) {
        engine.frame(500us);
    }
    EXPECT_EQ(heard, "se");
}

TEST_F(Animator, APauseDoesNotCountAndSurvivesStop) {
    animator.addKeyTransform(keyTo(1000, 1000));
    animator.start();
    engine.frame(500ms);
    animator.pause();
    // A paused animator ignores `stop`: no e is heard here, and the 2 s that follow are not
    // counted, so 500 + 499 ms gives 999.
    animator.stop();
    engine.frame(2s);
    animator.resume();
    engine.frame(499ms);
    EXPECT_NEAR(eye().x, 999, 1e-6);
    engine.frame(1ms);
    EXPECT_EQ(heard, "spre");
}

TEST_F(Animator, NeedsAKeyAndMayEndAsItStarts) {
    EXPECT_THROW(animator.start(), std::out_of_range);
    EXPECT_EQ(animator.getStatus(), Status::Stopped);

    animator.addKeyTransform(keyTo(70, 100));
    // The offset equals the key's duration, so `start` already puts the node at the key's end,
    // before any frame.
    animator.setTimeOffset(100);
    animator.start();
    EXPECT_NEAR(eye().x, 70, 1e-6);
    engine.frame();
    EXPECT_EQ(heard, "se");
}

TEST_F(Animator, APassiveOneMovesOnlyWhenTold) {
    PassiveTransformAnimator passive;
    passive.setNode(camera);
    passive.addKeyTransform(keyTo(100, 100));
    passive.setTimeOffset(10);
    passive.start();
    engine.frame(20ms);
    EXPECT_NEAR(eye().x, 0, 1e-6);
    // 10 ms of offset and the 20 ms frame count together once `update` is called: 30 of 100 ms.
    passive.update();
    EXPECT_NEAR(eye().x, 30, 1e-6);
}

TEST_F(Animator, ChannelsKeepTheirOwnTimeAndATurnTakesTheShorterArc) {
    camera->setOrientation(controller::GetQuaternionRollPitch(test::angles(0, 170)));
    const auto key = keyTo(100, 500);
    key->setOrientation(controller::GetQuaternionRollPitch(test::angles(0, -170)));
    key->setDuration(InterpolationType::Rotation, 800);
    key->setInterpolationMethod(InterpolationType::X,
                                math::interpolation::InterpolationMethod::CubicIn);
    key->setScale({3, 3, 3});
    key->setNode(camera);
    // The key lasts as long as its slowest channel, here the rotation.
    EXPECT_EQ(key->getDuration(), 800u);

    EXPECT_FALSE(key->animate(250));
    // Half of the 500 ms has passed, and cubic-in gives 0.5 ^ 3 = 0.125 of 100. The scale stays at
    // 1 because its channel is off until `enableScale`.
    EXPECT_NEAR(eye().x, 12.5, 1e-6);
    EXPECT_THAT(camera->getAbsoluteScale(), IsNear(1, 1, 1, 0));
    key->enableScale(true);
    EXPECT_FALSE(key->animate(600));
    EXPECT_NEAR(eye().x, 100, 1e-6);
    EXPECT_THAT(camera->getAbsoluteScale(), IsNear(3, 3, 3, 1e-9));
    // From 170 to -170 the short way is 20 degrees through 180; 600 of 800 ms covers 15 of them,
    // and 185 reads as -175.
    EXPECT_NEAR(controller::GetEulerAngleRollPitch(camera).roll * math::RadToDeg, -175, 1e-6);
    EXPECT_TRUE(key->animate(800));
}

}  // namespace
}  // namespace orvex::app::api::animation
