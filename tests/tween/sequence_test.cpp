/*
 * Exercises Sequence, a timeline that holds tweens, callbacks and gaps, by building one and then
 * stepping an Engine by hand. Time moves when a test calls Frame, so a sequence can be laid out
 * fully before its first step runs. Callbacks append to a shared log, which records both what ran
 * and in which order, while floats and node positions show how far the tweens got. The tests cover
 * layout, looping, easing, nesting, and what happens when a sequence is killed, completed or loses
 * its owner.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

using namespace eng;

namespace {
using Notes = std::vector<std::string>;

// Carries no data: it is there to own sequences, so a test can destroy the owner and leave nodes
// alive.
struct SequenceHost : Component {};

// The framework builds a new fixture for each test, so the engine, its clock and the log start
// fresh. Loops inside one test share them.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests step by as much as 5 seconds in one frame, so the limit on a frame's delta is
        // raised well above that.
        engine.GetClock().maximumDeltaTime = 100.0f;
        node = engine.CreateNode("n");
        host = node->AddComponent<SequenceHost>();
    }
    TweenRunner& Runner() { return engine.GetSystem<TweenRunner>(); }
    // Builds a callback and logs nothing yet; the text is added when the callback runs. It holds
    // the fixture's pointer, so it must not run after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    // Notes the clock time too: "name@1.25".
    std::function<void()> At(std::string what) {
        return [this, what] {
            char buf[64];
            // The clock is read when the step runs, so the stamp is that of the running frame.
            // Text too long for the buffer is cut, not overrun.
            std::snprintf(buf, sizeof buf, "%s@%.2f", what.c_str(), engine.GetClock().Time());
            log.push_back(buf);
        };
    }
    // A linear tween of `v` from 0 to 1, owned by the host.
    Tween Value(float& v, float duration) {
        // The setter keeps a reference to the caller's float, which must outlive any frame that
        // advances the tween. Linear easing makes the value equal to the elapsed fraction, so
        // expected numbers can be worked out by hand.
        return Tween::FromTo(host, 0.0f, 1.0f, duration, [&v](float x) { v = x; }).SetEase(Ease::Linear);
    }

    Engine engine;
    Node* node = nullptr;
    SequenceHost* host = nullptr;
    Notes log;
};
}  // namespace

// A screen's entry animation: a callback at 0, tweens at fixed times, a callback when the last ends.
TEST_F(SequenceTest, StepsRunAtTheirTimes) {
    float fade = 0, slide = 0, glint = 0, button = 0;
    Sequence s = Sequence::Create(host)
                     .InsertCallback(0, Note("clickable"))
                     .Insert(0, Value(fade, 0.2f))
                     .Insert(0.2f, Value(slide, 0.3f))
                     .Insert(0.3f, Value(glint, 0.3f))
                     .Insert(0.5f, Value(button, 0.25f).OnComplete(Note("button on")))
                     .OnComplete(Note("done"));
    // The length is the latest end among the steps: the button's 0.5 + 0.25, past the others at
    // 0.2, 0.5 and 0.6.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    struct Row {
        float fade, slide, glint, button;
        size_t notes;
    };
    // One row per 0.1 s frame. At 0.3 the slide is (0.3 - 0.2) / 0.3 = 1/3 done, and at 0.6 the
    // button is 0.1 / 0.25 = 0.4 done. The last frame passes 0.75, so both closing notes arrive
    // together and the count goes from 1 to 3.
    const Row rows[] = {
        {0.5f, 0, 0, 0, 1},    {1, 0, 0, 0, 1},    {1, 1 / 3.f, 0, 0, 1}, {1, 2 / 3.f, 1 / 3.f, 0, 1},
        {1, 1, 2 / 3.f, 0, 1}, {1, 1, 1, 0.4f, 1}, {1, 1, 1, 0.8f, 1},    {1, 1, 1, 1, 3},
    };
    for (const Row& r : rows) {
        engine.Frame(0.1f);
        SCOPED_TRACE(engine.GetClock().Time());
        EXPECT_NEAR(fade, r.fade, 1e-4f);
        EXPECT_NEAR(slide, r.slide, 1e-4f);
        EXPECT_NEAR(glint, r.glint, 1e-4f);
        EXPECT_NEAR(button, r.button, 1e-4f);
        EXPECT_EQ(log.size(), r.notes);
    }
    EXPECT_EQ(log, (Notes{"clickable", "button on", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, AppendJoinAndIntervalsLayTheTimelineOut) {
    float a = 0, b = 0, c = 0, d = 0;
    // Join starts a step together with the one before it, not after it, so c counts from the
    // callback at 1.5. Its delay is part of its length: 0.25 + 0.5 puts the next append at 2.25.
    Sequence s = Sequence::Create(host)
                     .Append(Value(a, 1).OnStart(At("a")))                   // 0 .. 1
                     .Join(Value(b, 0.5f).OnStart(At("b")))                  // 0 .. 0.5
                     .AppendInterval(0.5f)                                   // until 1.5
                     .AppendCallback(At("call"))                             // 1.5
                     .Join(Value(c, 0.5f).SetDelay(0.25f).OnStart(At("c")))  // 1.75 .. 2.25
                     .Append(Value(d, 0.25f).OnStart(At("d")))               // 2.25 .. 2.5
                     .PrependInterval(1);                                    // all one second later
    EXPECT_FLOAT_EQ(s.Duration(), 3.5f);
    // Sixteen frames make 4 s, past the end at 3.5. The starts fall on multiples of 0.25, which
    // floats hold exactly, so the stamps are the planned times.
    for (int i = 0; i < 16; ++i) engine.Frame(0.25f);
    EXPECT_EQ(log, (Notes{"a@1.00", "b@1.00", "call@2.50", "c@2.75", "d@3.25"}));
    EXPECT_EQ(a + b + c + d, 4.0f);
}

TEST_F(SequenceTest, AYoyoSequencePlaysItsStepsBackwards) {
    float v = 0;
    Sequence::Create(host)
        .Append(Value(v, 1))
        .InsertCallback(0.25f, Note("quarter"))
        .InsertCallback(0.75f, Note("three quarters"))
        .SetLoops(2, LoopType::Yoyo)
        .OnStepComplete(Note("step"))
        .OnComplete(Note("done"));
    struct Row {
        float v;
        Notes notes;
    };
    // The log is cumulative, so each row repeats the one before. The second loop runs from 1 back
    // to 0 and meets the callbacks in reverse, at 1.25 s and 1.75 s. The step note comes at the
    // end of both loops, and the completion note follows the last one.
    const Row rows[] = {
        {0.5f, {"quarter"}},
        {1.0f, {"quarter", "three quarters", "step"}},
        {0.5f, {"quarter", "three quarters", "step", "three quarters"}},
        {0.0f, {"quarter", "three quarters", "step", "three quarters", "quarter", "step", "done"}},
    };
    for (const Row& r : rows) {
        engine.Frame(0.5f);
        EXPECT_NEAR(v, r.v, 1e-5f) << "at t=" << engine.GetClock().Time();
        EXPECT_EQ(log, r.notes);
    }
}

// A glint that slides across, is put back, waits, and does it again forever.
TEST_F(SequenceTest, ARestartingLoopRewindsItsTweens) {
    int putBack = 0;
    Sequence::Create(node)
        .Append(Tween::LocalMoveX(node, 10, 0.3f).SetEase(Ease::Linear))
        .AppendCallback([&] {
            ++putBack;
            node->SetLocalPosition({0, 0, 0});
        })
        .AppendInterval(6)
        .SetLoops(-1)
        .SetId(node);
    struct Row {
        float advance, x;
        int putBack;
    };
    // One loop lasts 0.3 + 6 = 6.3 s. The rows stop at 0.15, 0.3, 6.0, 6.3, 6.45 and 6.6 s, so the
    // fourth lands on the loop boundary and the fifth is half way through the second slide.
    const Row rows[] = {{0.15f, 5, 0}, {0.15f, 0, 1}, {5.7f, 0, 1},
                        {0.3f, 0, 1},  {0.15f, 5, 1}, {0.15f, 0, 2}};
    for (const Row& r : rows) {
        engine.Frame(r.advance);
        EXPECT_NEAR(node->LocalPosition().x, r.x, 1e-3f) << "at t=" << engine.GetClock().Time();
        EXPECT_EQ(putBack, r.putBack) << "at t=" << engine.GetClock().Time();
    }
    EXPECT_TRUE(Runner().IsTweening(node));
    // The count is 1 because the nested move is not counted apart from its sequence, though it
    // acts on the same node.
    EXPECT_EQ(Runner().Kill(node), 1);
    EXPECT_FALSE(Runner().IsTweening(node));
}

// Each new loop of a restarting sequence puts every tween in it back at its start, also those
// still ahead on the timeline, and runs the steps at time 0 again.
TEST_F(SequenceTest, EveryRestartPutsTheWholeTimelineBackAtItsStart) {
    Node* a = engine.CreateNode("a");
    Node* b = engine.CreateNode("b");
    Sequence::Create(host)
        .AppendCallback(Note("begin"))
        .Append(Tween::LocalMoveX(a, 10, 1).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveX(b, 10, 1).SetEase(Ease::Linear))
        .SetLoops(3);
    struct Row {
        float advance, a, b;
        size_t begins;
    };
    // A loop lasts 2 s and the rows stop at 0.5, 1.5, 2.5, 4.5 and 6 s. At 2.5 the second loop is
    // half way through a's move, and b is already back at 0 although its own move is a half second
    // away.
    const Row rows[] = {
        {0.5f, 5, 0, 1}, {1.0f, 10, 5, 1}, {1.0f, 5, 0, 2}, {2.0f, 5, 0, 3}, {1.5f, 10, 10, 3}};
    for (const Row& r : rows) {
        engine.Frame(r.advance);
        SCOPED_TRACE(engine.GetClock().Time());
        EXPECT_NEAR(a->LocalPosition().x, r.a, 1e-4f);
        EXPECT_NEAR(b->LocalPosition().x, r.b, 1e-4f);
        EXPECT_EQ(log.size(), r.begins);
    }
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

TEST_F(SequenceTest, AnOwnerDestroyedMidSequenceRunsNoFurtherStep) {
    Node* mover = engine.CreateNode("mover");
    Sequence::Create(host)
        .Append(Tween::LocalMoveX(mover, 10, 1)
                    .SetEase(Ease::Linear)
                    .OnComplete(Note("move done"))
                    .OnKill(Note("move kill")))
        .InsertCallback(0.5f, Note("half"))
        .AppendCallback(Note("end"))
        .OnComplete(Note("done"))
        .OnKill(Note("kill"));
    engine.Frame(0.6f);
    EXPECT_EQ(log, (Notes{"half"}));
    engine.DestroyImmediate(host);  // the sequence's owner; the moved node stays
    engine.Frame(0.6f);
    engine.Frame(1.0f);
    // Neither kill note appears: the owner's death ends the sequence silently, whereas an explicit
    // Kill runs OnKill.
    EXPECT_EQ(log, (Notes{"half"}));
    EXPECT_NEAR(mover->LocalPosition().x, 6.0f, 1e-4f);  // its tween died with the sequence
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

// A nested tween's callbacks may use the sequence's owner: once that owner dies, even inside
// one of them, nothing of the sequence runs any more.
TEST_F(SequenceTest, ANestedTweenStopsTheMomentTheSequenceOwnerDies) {
    Node* mover = engine.CreateNode("mover");
    Sequence::Create(host).Append(Tween::LocalMoveX(mover, 10, 1)
                                      .OnStart([&] {
                                          log.push_back("start");
                                          // The owner goes while the nested tween is still
                                          // starting. Once this returns, neither the position nor
                                          // the update callback may be touched, which is why the
                                          // mover must still be at 0 below.
                                          engine.DestroyImmediate(host);
                                      })
                                      .OnUpdate(Note("update"))
                                      .OnComplete(Note("complete")));
    engine.Frame(0.5f);
    engine.Frame(1.0f);
    EXPECT_EQ(log, (Notes{"start"}));
    EXPECT_EQ(mover->LocalPosition().x, 0.0f);
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

TEST_F(SequenceTest, ANestedTweenWhoseOwnerDiesFallsSilentWhileTheSequenceGoesOn) {
    Node* mover = engine.CreateNode("mover");
    int sets = 0;
    float v = 0;
    Sequence::Create(host)
        .Append(
            Tween::FromTo(mover, 0.0f, 1.0f, 1.0f, [&](float) { ++sets; }).OnComplete(Note("nested done")))
        .Append(Value(v, 1))
        .AppendCallback(Note("end"));
    engine.Frame(0.5f);
    // One frame makes one setter call; the start value is not written separately.
    EXPECT_EQ(sets, 1);
    engine.DestroyImmediate(mover);
    engine.Frame(0.6f);
    // The dead tween still takes up its second of the timeline: at 0.5 + 0.6 = 1.1 s the next one
    // is 0.1 in, not further ahead.
    EXPECT_NEAR(v, 0.1f, 1e-4f);
    engine.Frame(1.0f);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(log, (Notes{"end"}));
}

TEST_F(SequenceTest, ACallbackThatKillsItsSequenceStopsItAtOnce) {
    // Declared before it is assigned because the callback captures it by reference; the handle is
    // filled in before the first frame runs the callback.
    Sequence s;
    s = Sequence::Create(host)
            .InsertCallback(0.5f,
                            [&] {
                                log.push_back("first");
                                s.Kill();
                            })
            .InsertCallback(0.5f, Note("second"))
            .InsertCallback(0.8f, Note("later"))
            .OnComplete(Note("done"))
            .OnKill(Note("kill"));
    engine.Frame(1.0f);
    engine.Frame(1.0f);
    // The second step shares the time 0.5 and the frame goes past 0.8, yet neither later step
    // runs. A plain kill calls OnKill but not OnComplete.
    EXPECT_EQ(log, (Notes{"first", "kill"}));
}

// Completing from inside one of its own steps finishes the sequence once the current step is
// done, running every later step exactly once.
TEST_F(SequenceTest, ACallbackThatCompletesItsSequenceRunsTheRestOnce) {
    Sequence s;
    s = Sequence::Create(host)
            .InsertCallback(0.2f,
                            [&] {
                                log.push_back("first");
                                s.Kill(true);
                            })
            .InsertCallback(0.2f, Note("second"))
            .InsertCallback(0.8f, Note("later"))
            .OnComplete(Note("done"))
            .OnKill(Note("kill"));
    // The clock stops at 0.3, so the step at 0.8 can run only because of the completion.
    // OnComplete comes before OnKill.
    engine.Frame(0.3f);
    EXPECT_EQ(log, (Notes{"first", "second", "later", "done", "kill"}));
    EXPECT_FALSE(s.IsActive());
}

// A sequence's ease bends its whole timeline: with in-quad, the step at a quarter of the timeline
// comes half way through in time.
TEST_F(SequenceTest, AnEasedSequenceBendsItsTimeline) {
    Sequence::Create(host).AppendInterval(1).InsertCallback(0.25f, Note("quarter")).SetEase(Ease::InQuad);
    // Progress 0.45 squared is 0.2025, short of the callback at 0.25; the next frame reaches 0.55,
    // whose square is 0.3025.
    engine.Frame(0.45f);
    EXPECT_TRUE(log.empty());
    engine.Frame(0.1f);
    EXPECT_EQ(log, (Notes{"quarter"}));
}

// Elements growing one after another; stopping the sequence with completing puts every one at its
// end and runs what was still to come, in order; stopping without completing leaves them as they are.
TEST_F(SequenceTest, KillingWithAndWithoutCompleting) {
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        log.clear();
        Node* items[3];
        // The id is what lets the runner's Kill find this sequence by the host further down.
        Sequence s = Sequence::Create(host).SetId(host);
        for (int i = 0; i < 3; ++i) {
            items[i] = engine.CreateNode("item");
            items[i]->SetLocalScale({0, 0});
            // Steps can be inserted over several statements because no frame has run yet. The
            // three growths start at 0, 0.1 and 0.2 and follow on from each other.
            s.Insert(0.1f * float(i),
                     Tween::Scale(items[i], 1, 0.1f).OnComplete(Note("grown " + std::to_string(i))));
        }
        s.OnComplete(Note("after show"));
        // Stops half way through the first growth, before any has completed. No ease is set, so
        // the partial scale is checked as a range, not as 0.5.
        engine.Frame(0.05f);
        EXPECT_EQ(Runner().Kill(host, complete), 1);
        if (complete) {
            for (Node* n : items) EXPECT_EQ(n->LocalScale(), (Vec2{1, 1}));
            EXPECT_EQ(log, (Notes{"grown 0", "grown 1", "grown 2", "after show"}));
        } else {
            EXPECT_GT(items[0]->LocalScale().x, 0.0f);
            EXPECT_LT(items[0]->LocalScale().x, 1.0f);
            EXPECT_EQ(items[2]->LocalScale(), (Vec2{0, 0}));
            EXPECT_TRUE(log.empty());
        }
        // Another second shows that a killed sequence stays dead: no completed step runs twice and
        // no abandoned one runs late.
        engine.Frame(1.0f);
        EXPECT_EQ(log.size(), complete ? 4u : 0u);
        for (Node* n : items) engine.DestroyImmediate(n);
    }
}

TEST_F(SequenceTest, NestedSequencesWithLoopsAndOneLongFrame) {
    float v = 0;
    Sequence inner = Sequence::Create(host)
                         .AppendCallback(Note("inner start"))
                         .Append(Value(v, 1))
                         .AppendCallback(Note("inner end"))
                         .SetLoops(2);
    Sequence outer = Sequence::Create(host)
                         .AppendCallback(Note("outer start"))
                         .AppendInterval(0.5f)
                         .Append(inner)
                         .AppendCallback(Note("outer end"))
                         .OnComplete(Note("done"));
    // The inner sequence counts with its loops: 0.5 + 2 x 1 = 2.5.
    EXPECT_FLOAT_EQ(outer.Duration(), 2.5f);
    inner.Kill();  // belongs to the outer sequence now
    EXPECT_TRUE(inner.IsActive());
    // One frame covers twice the whole length. The steps must still run in timeline order, with
    // both inner loops played out in full before the outer end.
    engine.Frame(5.0f);
    EXPECT_EQ(log, (Notes{"outer start", "inner start", "inner end", "inner start", "inner end", "outer end",
                          "done"}));
    EXPECT_EQ(v, 1.0f);
}

TEST_F(SequenceTest, ASequenceIsBuiltBeforeItStarts) {
    // Must exist before the calls below, since it collects the messages they log.
    LogCapture logs;
    float v = 0, w = 0;
    Tween running = Value(v, 1);
    // This frame is what makes the tween a running one; tweens that have not yet been advanced can
    // be appended, as elsewhere here.
    engine.Frame(0.1f);
    Sequence s = Sequence::Create(host).AppendInterval(1).Append(running);  // already running: refused
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_TRUE(running.IsActive());
    // Adding a sequence to itself is ignored, leaving the length at 1.
    s.Append(s);
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    s.Append(Value(w, 1).SetLoops(-1));  // an endless tween plays once inside
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    EXPECT_TRUE(logs.Contains("endless tween inside a sequence plays once"));
    // The first frame after building starts the sequence and closes it to new steps, so the late
    // callback changes neither the length nor the log.
    engine.Frame(0.1f);
    s.AppendCallback(Note("late"));
    EXPECT_TRUE(logs.Contains("a sequence that has started"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    engine.Frame(3.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(w, 1.0f);
}

TEST_F(SequenceTest, DelayedCallsRunOnceUnlessTheOwnerIsGone) {
    Tween::DelayedCall(host, 0.5f, Note("call"));
    Node* gone = engine.CreateNode("gone");
    Tween::DelayedCall(gone, 0.5f, Note("never"));
    engine.DestroyImmediate(gone);
    engine.Frame(0.4f);
    EXPECT_TRUE(log.empty());
    // The check comes after one more second, so it does not hang on 0.4 + 0.1 reaching exactly
    // 0.5, and it shows that the call is not repeated.
    engine.Frame(0.1f);
    engine.Frame(1.0f);
    EXPECT_EQ(log, (Notes{"call"}));
}
