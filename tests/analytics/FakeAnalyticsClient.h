#pragma once
// A scripted analytics client: it records every event sent, and the test answers the dependency
// check itself, from whichever thread it likes.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/analytics/AnalyticsClient.h"

namespace fakeanalytics {

struct SentEvent {
    std::string name;
    std::vector<AnalyticsParameter> params;
    bool byNameAlone = false;
};

class FakeAnalyticsClient : public AnalyticsClient {
public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        ++checks;
        pending = std::move(done);
        if (answerAtOnce) {
            app = std::make_shared<AnalyticsApp>(AnalyticsApp{"fake"});
            pending(DependencyStatus::Available);
        }
    }
    std::shared_ptr<AnalyticsApp> DefaultInstance() override { return app; }
    void LogEvent(const std::string& name) override { sent.push_back({name, {}, true}); }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        sent.push_back({name, parameters, false});
    }

    // Answers the pending check on another thread, as the real client does.
    void AnswerFromAnotherThread(DependencyStatus status) {
        if (status == DependencyStatus::Available) app = std::make_shared<AnalyticsApp>(AnalyticsApp{"fake"});
        std::thread t([this, status] { pending(status); });
        t.join();
    }

    // Answers the check at once, available: for tests that only need a ready manager.
    bool answerAtOnce = false;
    int checks = 0;
    std::function<void(DependencyStatus)> pending;
    std::shared_ptr<AnalyticsApp> app;
    std::vector<SentEvent> sent;
};

}  // namespace fakeanalytics
