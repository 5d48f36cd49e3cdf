#pragma once
// Scenes are registered by build index and built from code. Loads run in the background: the
// scene's preload jobs (asset decoding) run on workers, progress goes from 0 to 0.9, and a load
// whose activation is held stays at 0.9 until it is allowed; several loads may be held at once.
// Activation builds the scene on the main thread, single (replacing the others, except the
// objects kept across loads) or additive, and raises SceneManager::OnSceneLoaded.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"

namespace eng {

class Node;
class Engine;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    Node* CreateNode(std::string name);
    size_t RootCount() const { return roots_.size(); }
    Node* Root(size_t i) const { return roots_[i].get(); }
    Node* Find(const std::string& path) const;  // "root/child/..."
    ~Scene();

private:
    friend class Engine;
    friend class SceneManager;
    friend class Node;
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<Node>> roots_;
};

struct SceneDef {
    std::string name;
    // Builds the scene's nodes and components; hooks of what it creates run after it returns.
    std::function<void(Scene&)> build;
    // Blocking work to do on worker threads before activation (decoding the scene's assets).
    std::vector<std::function<void()>> preload;
};

class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    int BuildIndex() const { return buildIndex_; }
    LoadSceneMode Mode() const { return mode_; }
    Signal<> OnCompleted;

private:
    friend class SceneManager;
    int buildIndex_ = -1;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
    int jobsTotal_ = 0;
    std::shared_ptr<std::atomic<int>> jobsDone_ = std::make_shared<std::atomic<int>>(0);
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void Register(int buildIndex, SceneDef def);
    int SceneCountInBuildSettings() const { return int(defs_.size()); }
    bool IsRegistered(int buildIndex) const;

    // Starts a background load; null (with a log line) for an unknown build index.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Loads and activates at once: the preload jobs run side by side on the workers and this
    // thread, and it returns when all have run.
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    Scene* ActiveScene() const { return active_; }
    void SetActiveScene(Scene* scene) { active_ = scene; }
    size_t SceneCount() const { return scenes_.size(); }  // loaded scenes, the kept one excluded
    Scene* SceneAt(size_t i) const { return scenes_[i].get(); }
    Scene* KeptScene() const { return kept_.get(); }  // objects kept across loads
    const std::vector<std::shared_ptr<AsyncOperation>>& PendingLoads() const { return pending_; }

    Signal<Scene&, LoadSceneMode> OnSceneLoaded;
    Signal<Scene&> OnSceneUnloaded;

    // Frame loop: advances pending loads and activates those allowed, in request order.
    void Process();
    // Unloads every scene (the kept one too); used at shutdown.
    void UnloadAll();

private:
    friend class Engine;
    void Activate(AsyncOperation& op);
    void Unload(Scene& scene);
    Engine& engine_;
    std::vector<SceneDef> defs_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> kept_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<AsyncOperation>> pending_;
};

}  // namespace eng
