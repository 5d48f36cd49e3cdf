/*
 * Drives the frame by walking a sorted list of components and a sorted list of systems, phase by
 * phase. A hook may create, disable or destroy objects in the middle of a walk, so the lists are
 * walked by index, a removed component leaves a null slot, and Destroy only marks and queues. Ref
 * handles are read again after hooks to learn whether an object survived. The scene half builds a
 * scene inside a batch, which holds back its hooks, and tears it down through DestroyNodeNow. The
 * engine's lists have no lock, so they belong to one thread; preload jobs touch only their own
 * work and a counter.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <mutex>

#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace eng {
namespace {
#if !BAR_THREADS
// A frame's share of the queued loads when there are no workers: half a frame at 60 Hz, which
// leaves the other half to the frame's own work.
constexpr double kJobSliceSeconds = 0.008;
#endif
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() : scenes_(*this) {
    if (g_current) Log::Warning("A second Engine was created; the newest one is current.");
    g_current = this;
    // The kept scene stays out of scenes_, so the unloading done by a Single load, which empties
    // that list, does not reach it.
    scenes_.kept_.reset(new Scene("DontDestroyOnLoad", -1));
    scenes_.kept_->loaded_ = true;
    // Until the first scene load there is an untitled scene to hold what code creates.
    scenes_.scenes_.emplace_back(new Scene("Untitled", -1));
    scenes_.scenes_.back()->loaded_ = true;
    scenes_.active_ = scenes_.scenes_.back().get();
}

Engine::~Engine() {
    // The order matters: unloading still notifies the systems and runs OnDisable and OnDestroy,
    // and those hooks may queue further destroys, so the systems go after both. Current() keeps
    // answering until the end unless a newer engine has taken its place.
    scenes_.UnloadAll();
    ProcessDestroys();
    routines_.CancelAll();
    systems_.clear();
    systemIndex_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() {
    return g_current;
}

namespace detail {
// These three readings fall back to zero when no engine exists, so callers need no check of their
// own.
double NowScaled() {
    return g_current ? g_current->GetClock().TimeExact() : 0.0;
}
double NowUnscaled() {
    return g_current ? g_current->GetClock().UnscaledTimeExact() : 0.0;
}
long long FrameNumber() {
    return g_current ? g_current->GetClock().FrameCount() : 0;
}
}  // namespace detail

size_t Engine::ComponentCount() const {
    // Slots emptied by Unregister stay in the list until the next compaction, so its size alone
    // would count too many.
    return size_t(std::count_if(components_.begin(), components_.end(), [](Component* c) { return c; }));
}

void Engine::AddSystem(std::unique_ptr<System> system) {
    // Inserted after every system of the same order, so one created inside a phase never shifts
    // the systems that phase is walking through by index... except those ordered after it.
    auto at =
        std::upper_bound(systems_.begin(), systems_.end(), system->Order(),
                         [](int order, const std::unique_ptr<System>& s) { return order < s->Order(); });
    // An insertion in the middle would shift the system being run to the next index and run it
    // twice. With orders 0 and 10 in the list, a new 5 waits, while a new 10 or 20 is appended at
    // once.
    if (inSystemPhase_ && at != systems_.end()) {
        pendingSystems_.push_back(std::move(system));  // joins the list when the phase is over
        return;
    }
    systems_.insert(at, std::move(system));
}

void Engine::MergePendingSystems() {
    // The list is moved out first because AddSystem may push to pendingSystems_ itself.
    auto pending = std::move(pendingSystems_);
    pendingSystems_.clear();
    for (auto& s : pending) AddSystem(std::move(s));
}

template <class F>
void Engine::ForEachSystem(F&& f) {
    inSystemPhase_ = true;
    // The size is read again on each turn, so a system appended during the phase still gets its
    // call in that phase.
    for (size_t s = 0; s < systems_.size(); ++s) f(*systems_[s]);
    inSystemPhase_ = false;
    MergePendingSystems();
}

Node* Engine::CreateNode(std::string name) {
    // No scene is active once the last one has been unloaded; the node then goes to the kept
    // scene.
    Scene* s = scenes_.active_ ? scenes_.active_ : scenes_.kept_.get();
    return s->CreateNode(std::move(name));
}

void Engine::Register(Component* c) {
    c->seq_ = nextSeq_++;
    c->listIndex_ = components_.size();
    components_.push_back(c);
    sortDirty_ = true;
    // Outside a batch the hooks run right here, before the code that added the component can set
    // its values. Inside one, the flag also makes RefreshActive pass over the component until
    // EndBatch.
    if (batchDepth_ > 0) {
        c->awakePending_ = true;
        pendingAwake_.emplace_back(c);
    } else {
        Activate(c);
    }
}

void Engine::Unregister(Component* c) {
    // The slot is cleared, not erased, so the indexes of a running pass stay valid. The comparison
    // makes a second call for the same component do nothing.
    if (c->listIndex_ < components_.size() && components_[c->listIndex_] == c) {
        components_[c->listIndex_] = nullptr;
        needsCompact_ = true;
    }
}

void Engine::EndBatch() {
    // Only the outermost EndBatch goes on; one without a matching BeginBatch is ignored.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    // The flags are cleared for the whole batch before the first hook runs. If that hook activates
    // a node whose components come later in the batch, RefreshActive must not skip them.
    for (auto& r : pending)
        if (Component* c = r.Get()) c->awakePending_ = false;
    for (auto& r : pending)
        if (Component* c = r.Get()) Activate(c);
}

// Brings a component as far through its lifecycle as its state allows. Flags guard the steps, so
// repeated calls are harmless: Awake runs once even if the component is disabled, OnEnable runs
// only when its last run was undone by DisableComponent, and Start is merely queued for RunStarts.
void Engine::Activate(Component* c) {
    if (c->destroyRequested_ || !c->node_->ActiveInHierarchy()) return;
    Ref<Component> self(c);  // a hook may destroy its own node at once
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or deactivated its node, in which case OnEnable
        // must not follow.
        if (!self.Get() || c->destroyRequested_ || !c->node_->ActiveInHierarchy()) return;
    }
    if (c->enabled_ && !c->enabledState_) {
        c->enabledState_ = true;
        c->OnEnable();
        if (!self.Get()) return;
    }
    if (c->enabled_ && !c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.emplace_back(c);
    }
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledState_) return;
    // Cleared before the hook, so a nested call from OnDisable returns at once and each OnEnable
    // is matched by one OnDisable.
    c->enabledState_ = false;
    c->OnDisable();
}

void Engine::RefreshActive(Node* node) {
    Ref<Node> self(node);  // a hook may destroy the node at once
    bool active = node->ActiveInHierarchy();
    // Hooks can add or remove components, so the size and the element are fetched anew on each
    // turn instead of through iterators.
    for (size_t i = 0; i < node->components_.size(); ++i) {
        Component* c = node->components_[i].get();
        if (c->destroyRequested_) continue;
        if (active) {
            if (c->awakePending_) continue;  // its batch activates it when it closes
            Activate(c);
        } else {
            // Routines are cancelled before OnDisable runs, and also for components that were
            // disabled already, since disabling alone leaves routines running.
            routines_.StopAll(c);
            DisableComponent(c);
        }
        if (!self.Get()) return;
    }
    for (size_t i = 0; i < node->children_.size(); ++i) {
        Node* ch = node->children_[i].get();
        // A child switched off by itself was inactive before and stays so, whatever changed above
        // it, so its subtree needs no visit.
        if (ch->activeSelf_) RefreshActive(ch);
        if (!self.Get()) return;
    }
}

void Engine::Deactivated(Node* node) {
    Ref<Node> self(node);
    for (size_t i = 0; i < systems_.size() && self.Get(); ++i) systems_[i]->NodeDeactivated(*node);
}

void Engine::RunStarts() {
    // A Start that creates components fills pendingStart_ again; looping until it is empty starts
    // those too before the next phase. The batch is moved out so that such additions do not
    // disturb the inner loop.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& r : batch) {
            Component* c = r.Get();
            if (!c) continue;
            if (c->started_) continue;
            if (!c->IsActiveAndEnabled() || !c->enabledState_) {
                // Without this reset, Activate would take the component for queued and never queue
                // it again.
                c->startQueued_ = false;  // starts when it is next enabled
                continue;
            }
            // Set before the call, so the component already counts as started while its own Start
            // runs.
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::SortIfNeeded() {
    // Sorting or compacting under a running ForEachLive would move components across its index,
    // skipping some and repeating others.
    if (iterating_ > 0) return;
    if (needsCompact_) {
        std::erase(components_, nullptr);
        needsCompact_ = false;
        // Erasing null slots moves the components behind them, so a rebuild of listIndex_ is
        // forced through the sort path; Unregister relies on those indexes.
        sortDirty_ = true;
    }
    if (!sortDirty_) return;
    std::stable_sort(components_.begin(), components_.end(), [](Component* a, Component* b) {
        // Order -5 runs before order 0, and two components of order 0 run in the order they were
        // registered.
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->seq_ < b->seq_;
    });
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->listIndex_ = i;
    sortDirty_ = false;
}

template <class F>
void Engine::ForEachLive(F&& f) {
    SortIfNeeded();
    ++iterating_;
    size_t n = components_.size();  // components added during the pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // A component without its Start yet is passed over, as is one that an earlier call in this
        // pass disabled or marked for destruction.
        if (c && c->started_ && c->enabledState_ && !c->destroyRequested_) f(c);
    }
    --iterating_;
}

void Engine::Frame(float realSeconds) {
    int steps = clock_.BeginFrame(realSeconds);
#if !BAR_THREADS
    // Without workers the loads and decodes run here, a few milliseconds a frame, and their
    // results are handed over in the drain below.
    Jobs::Get().Pump(kJobSliceSeconds);
#endif
    MainThreadQueue::Get().Drain();
    scenes_.Process();
    RunStarts();
    // The number of passes varies from none, when too little time has gathered, up to the clock's
    // cap.
    for (int i = 0; i < steps; ++i) {
        clock_.BeginFixedStep();
        ForEachLive([](Component* c) { c->FixedUpdate(); });
        ForEachSystem([this](System& s) { s.FixedStep(clock_.fixedDeltaTime); });
        clock_.EndFixedStep();
        // What a fixed step created gets its Start before the next step or before Update,
        // whichever comes first.
        RunStarts();
    }
    ForEachLive([](Component* c) { c->Update(); });
    routines_.Tick();
    ForEachSystem([this](System& s) { s.Update(clock_.DeltaTime()); });
    ForEachLive([](Component* c) { c->LateUpdate(); });
    ForEachSystem([](System& s) { s.LateUpdate(); });
    ForEachLive([](Component* c) { c->OnBeforeRender(); });
    ForEachSystem([](System& s) { s.Render(); });
    ForEachSystem([](System& s) { s.EndFrame(); });
    ProcessDestroys();
    // Destroys have just left null slots; compacting here gives the next frame a tidy list.
    SortIfNeeded();
}

// Marks now and deletes later: the object stays valid memory until ProcessDestroys, yet lookups
// and passes already ignore it. A repeated request, or one for something below a marked node,
// returns at the first line.
void Engine::Destroy(Object* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    Node::HierarchyChanged();
    if (auto* node = dynamic_cast<Node*>(object)) {
        // The subtree counts as gone for lookups from now on.
        std::vector<Component*> comps;
        CollectForDestroy(node, comps);
    }
    pendingDestroy_.emplace_back(object);
}

// Marks the subtree and lists its components, a node's own before those of its children;
// DestroyNodeNow calls the hooks in that order.
void Engine::CollectForDestroy(Node* node, std::vector<Component*>& out) {
    Node::HierarchyChanged();
    node->destroyRequested_ = true;
    for (auto& c : node->components_) {
        c->destroyRequested_ = true;
        out.push_back(c.get());
    }
    for (auto& ch : node->children_) CollectForDestroy(ch.get(), out);
}

void Engine::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* node = dynamic_cast<Node*>(object))
        DestroyNodeNow(node);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

void Engine::ProcessDestroys() {
    // An OnDestroy hook may call Destroy again, so the queue is worked off until nothing new
    // arrives.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : batch) {
            Object* o = r.Get();
            // If a parent and its child were both queued, the child may have died with the parent
            // by now.
            if (!o) continue;
            if (auto* node = dynamic_cast<Node*>(o))
                DestroyNodeNow(node);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    c->destroyRequested_ = true;
    Node::HierarchyChanged();
    routines_.StopAll(c);
    DisableComponent(c);
    // A component that never got its Awake gets no OnDestroy either.
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
    Node* n = c->node_;
    auto it =
        std::find_if(n->components_.begin(), n->components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != n->components_.end()) {
        // Ownership moves to a local first, so the destructor runs after the node's list is in
        // order again.
        std::unique_ptr<Component> owned = std::move(*it);
        n->components_.erase(it);
    }
}

void Engine::DestroyNodeNow(Node* node) {
    std::vector<Component*> comps;
    CollectForDestroy(node, comps);
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    // Two passes: the whole subtree is disabled before the first OnDestroy, so no such hook meets
    // a sibling or child that is still enabled.
    for (auto& r : refs)
        if (Component* c = r.Get()) {
            routines_.StopAll(c);
            DisableComponent(c);
        }
    for (auto& r : refs)
        if (Component* c = r.Get()) {
            if (c->awoken_) {
                // Cleared before the hook, so a nested destroy of the same component does not call
                // OnDestroy twice.
                c->awoken_ = false;
                c->OnDestroy();
            }
            Unregister(c);
        }
    Ref<Node> self(node);
    if (!self.Get()) return;
    std::unique_ptr<Node> owned = node->Detach();
    // Components first, so none sees a half-freed tree from its destructor.
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->components_.clear();
        for (auto& ch : n->children_) stack.push_back(ch.get());
    }
    owned.reset();
}

void Engine::KeepAcrossLoads(Node* node) {
    if (!node) return;
    // Scenes own their objects through root nodes, so the whole tree moves: keeping a child keeps
    // its root and siblings as well.
    Node* root = node->Root();
    Scene* kept = scenes_.kept_.get();
    if (root->scene_ == kept) return;
    std::unique_ptr<Node> owned = root->Detach();
    root->SetSceneRecursive(kept);
    kept->roots_.push_back(std::move(owned));
}

// ---- SceneManager ----

void SceneManager::Register(int buildIndex, SceneDef def) {
    if (buildIndex < 0) return;
    // Indexes may arrive in any order. Registering 3 first makes four slots, and IsRegistered
    // rejects 0 to 2 as long as they have no build function.
    if (size_t(buildIndex) >= defs_.size()) defs_.resize(size_t(buildIndex) + 1);
    defs_[size_t(buildIndex)] = std::move(def);
}

bool SceneManager::IsRegistered(int buildIndex) const {
    return buildIndex >= 0 && size_t(buildIndex) < defs_.size() && defs_[size_t(buildIndex)].build;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (!IsRegistered(buildIndex)) {
        Log::Error("Scene with build index {} couldn't be loaded because it is not in the build.",
                   buildIndex);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = buildIndex;
    op->mode_ = mode;
    const auto& jobs = defs_[size_t(buildIndex)].preload;
    op->jobsTotal_ = int(jobs.size());
    for (auto& job : jobs) {
        // The job captures the counter and not the operation. It counts only after its work has
        // returned, so a full count means the preloads are finished.
        auto done = op->jobsDone_;
        Jobs::Get().Run([job, done] {
            job();
            done->fetch_add(1);
        });
    }
    pending_.push_back(op);
    return op;
}

namespace {
// Runs every job once, on the pool's workers and this thread together, and returns when all have
// run. A worker that comes to it late finds nothing left and only drops its share of the batch,
// so a pool busy with other work delays nothing beyond running the jobs here.
void RunSideBySide(const std::vector<std::function<void()>>& jobs) {
    // A single job gains nothing from helpers, so it skips the shared batch and its locking.
    if (jobs.size() < 2) {
        for (auto& job : jobs) job();
        return;
    }
    struct Batch {
        std::vector<std::function<void()>> jobs;
        std::atomic<size_t> next{0};
        size_t finished = 0;  // under mutex
        std::mutex mutex;
        std::condition_variable allDone;
        void Drain() {
            // The atomic counter hands out each index once, however many threads drain together;
            // an index past the end means nothing is left to take.
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                jobs[i]();
                std::lock_guard lock(mutex);
                if (++finished == jobs.size()) allDone.notify_all();
            }
        }
    };
    // Shared ownership and a copy of the jobs let a helper that starts after this function has
    // returned still read a valid batch.
    auto batch = std::make_shared<Batch>();
    batch->jobs = jobs;
    // This thread is one of the runners: 3 jobs ask for 2 helpers at most, and a pool of no
    // threads gives none.
    size_t helpers = std::min(jobs.size() - 1, size_t(Jobs::Get().ThreadCount()));
    for (size_t h = 0; h < helpers; ++h) Jobs::Get().Run([batch] { batch->Drain(); });
    batch->Drain();
    std::unique_lock lock(batch->mutex);
    // An empty queue is not enough, as a helper may still be inside its last job; finished counts
    // completed ones.
    batch->allDone.wait(lock, [&] { return batch->finished == batch->jobs.size(); });
}
}  // namespace

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (!IsRegistered(buildIndex)) {
        Log::Error("Scene with build index {} couldn't be loaded because it is not in the build.",
                   buildIndex);
        return;
    }
    // Blocks until the preloads are done, then activates at once. The operation never enters
    // pending_, so this load overtakes asynchronous ones still waiting there.
    RunSideBySide(defs_[size_t(buildIndex)].preload);
    AsyncOperation op;
    op.buildIndex_ = buildIndex;
    op.mode_ = mode;
    Activate(op);
}

void SceneManager::Process() {
    for (auto& op : pending_) {
        float loaded = op->jobsTotal_ == 0 ? 1.0f : float(op->jobsDone_->load()) / float(op->jobsTotal_);
        // Preloading fills only the first 0.9, and Activate sets the rest: 3 of 4 jobs done reads
        // 0.675.
        op->progress_ = std::min(loaded, 1.0f) * 0.9f;
    }
    // Activation keeps request order: a held load holds back those after it.
    while (!pending_.empty()) {
        auto op = pending_.front();
        bool ready = op->jobsTotal_ == 0 || op->jobsDone_->load() >= op->jobsTotal_;
        if (!ready || !op->allowActivation_) break;
        // Removed before activation, because hooks and listeners may request further loads, which
        // append to pending_. The local pointer keeps the operation alive.
        pending_.erase(pending_.begin());
        Activate(*op);
    }
}

void SceneManager::Activate(AsyncOperation& op) {
    const SceneDef& def = defs_[size_t(op.buildIndex_)];
    if (op.mode_ == LoadSceneMode::Single) {
        while (!scenes_.empty()) Unload(*scenes_.front());
    }
    scenes_.emplace_back(new Scene(def.name, op.buildIndex_));
    Scene* scene = scenes_.back().get();
    Scene* previousActive = active_;
    active_ = scene;  // what the builder creates goes into the new scene
    engine_.BeginBatch();
    def.build(*scene);
    // Unless an outer batch is open, Awake and OnEnable run here, while active_ is still the new
    // scene, so nodes they create land in it too.
    engine_.EndBatch();
    // An additive load joins the scenes; the active one stays what it was.
    if (op.mode_ == LoadSceneMode::Additive && previousActive) active_ = previousActive;
    scene->loaded_ = true;
    op.progress_ = 1.0f;
    op.done_ = true;
    OnSceneLoaded.Emit(*scene, op.mode_);
    op.OnCompleted.Emit();
}

void SceneManager::Unload(Scene& scene) {
    // Systems and listeners hear of the unload while the scene's objects still exist.
    for (auto& s : engine_.systems_) s->SceneUnloading(scene);
    OnSceneUnloaded.Emit(scene);
    while (!scene.roots_.empty()) engine_.DestroyNodeNow(scene.roots_.back().get());
    if (active_ == &scene) active_ = nullptr;
    std::erase_if(scenes_, [&](auto& p) { return p.get() == &scene; });
    // The first remaining scene takes over if the unloaded one was active; with none left, active_
    // stays null.
    if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

void SceneManager::UnloadAll() {
    while (!scenes_.empty()) Unload(*scenes_.front());
    // The kept scene is emptied last and stays allocated, so CreateNode still has its fallback.
    if (kept_) {
        for (auto& s : engine_.systems_) s->SceneUnloading(*kept_);
        while (!kept_->roots_.empty()) engine_.DestroyNodeNow(kept_->roots_.back().get());
    }
}

}  // namespace eng
